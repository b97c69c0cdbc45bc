#!/usr/bin/env python3
"""Writes seeds of the session fuzz target for the record kinds that random inputs rarely
reach: each one alone and after a game opening on its slot, so that the main window's
handlers get a slot to act on. Bytes come from the broadcast simulator's codec, written
apart from the client's. The first byte of a seed is the chunk pattern (0x40: all at once).

    python3 client/fuzz/session_seeds.py client/fuzz/corpus/Session
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "broadcast-sim"))
import simwire  # noqa: E402

CASTER = {"user_no": 900, "kind": simwire.CLIENT_KIND, "level": 40, "name1": "caster01",
          "name2": "casterab"}
VIEWER = {"user_no": 7, "kind": simwire.CLIENT_KIND, "level": 5, "name1": "viewer",
          "name2": "lgviewer"}
OPEN = {"code": 55010, "caster": CASTER, "slot": 0, "komi": 6, "main_time": 600,
        "black_time": 600, "white_time": 600, "black_periods": 3, "white_periods": 3,
        "byo_seconds": 30, "byo_count": 3, "clock_running": 1}

RECORDS = {
    "ban-notice": [{"code": 14005, "seconds": 300}],
    "lobby-header": [{"code": 22030, "raw": bytes(range(1, 33))}],
    "lobby-view": [{"code": 24010, "raw": bytes((i * 7) % 256 for i in range(86))}],
    "statistics": [{"code": 25045, "tag": VIEWER, "now_kr": 12, "now_en": 3,
                    "total_kr": 4000, "total_en": 50}],
    "memo": [{"code": 50005, "sender": VIEWER, "target": CASTER, "flag": 2, "number": 3}],
    "review-step": [{"code": 53035, "slot": 0, "sender": CASTER, "first": 1, "move": 2,
                     "x": 4, "y": 4, "kind": 1}],
    "game-close": [{"code": 55020, "slot": 0, "value": 0}],
    "clocks": [{"code": 55035, "slot": 0, "value": 0}, {"code": 55035, "slot": 0, "value": 1},
               {"code": 55040, "slot": 0, "side": 1, "seconds": 1500}],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "Session")
    os.makedirs(out, exist_ok=True)
    for name, msgs in RECORDS.items():
        alone = b"".join(simwire.encode(m) for m in msgs)
        opened = simwire.encode(OPEN) + simwire.encode(
            {"code": 55015, "slot": 0, "move": 1, "x": 16, "y": 4, "clock": 590}) + alone
        for suffix, body in (("", alone), ("-after-open", opened)):
            with open(os.path.join(out, "seed-" + name + suffix), "wb") as f:
                f.write(b"\x40" + body)


if __name__ == "__main__":
    main()
