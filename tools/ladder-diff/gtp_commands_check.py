#!/usr/bin/env python3
"""Checks the reader and estimator commands of goboard-gtp: answers, refusals, formats."""
import subprocess
import sys

# Four Black stones around K10 on 19 lines: the point inside is an eye space, the
# outside is too large to be one, and the diagonal links touch it ("O").
DIAMOND = ["z" * 19 for _ in range(19)]
for (r, c, ch) in [(9, 10, "B"), (10, 9, "B"), (10, 10, "I"), (10, 11, "B"), (11, 10, "B"),
                  (9, 9, "O"), (9, 11, "O"), (11, 9, "O"), (11, 11, "O")]:
    DIAMOND[r - 1] = DIAMOND[r - 1][:c - 1] + ch + DIAMOND[r - 1][c:]

CASES = [
    # (commands, expected answer of the last command)
    (["boardsize 9", "clear_board", "estimate"], "\n".join(["0 0 0 0 0 0 0 0 0"] * 9)),
    (["boardsize 19", "clear_board", "play black K10", "estimate"],
     "\n".join(["0 " * 8 + ("1 1 1" if r in (9, 11) else "1 4 1") + " 0" * 8 if r in (9, 10, 11)
                else " ".join(["0"] * 19) for r in range(1, 20)])),
    # The side after the last move is the default; an explicit side is taken as given.
    (["boardsize 9", "clear_board", "play black E5", "estimate white"], None),
    (["boardsize 9", "clear_board", "estimate purple"], "? invalid color"),
    (["boardsize 9", "clear_board", "play black E3", "play black D4", "play black F5",
      "play white E4", "ladder_attack E4"], "= 1 E5"),
    (["boardsize 9", "clear_board", "play black E3", "play black D4", "play black F5",
      "play white E4", "play white C7", "play white G2", "ladder_attack E4"], "= 0"),
    (["boardsize 9", "clear_board", "play black E5", "ladder_attack E5"],
     "? string must have exactly 2 liberties"),
    (["boardsize 9", "clear_board", "ladder_attack E5"], "? vertex must not be empty"),
    (["boardsize 9", "clear_board", "ladder_attack Z99"], "? invalid coordinate"),
    (["boardsize 9", "clear_board", "play black E3", "play black D4", "play black F5",
      "play white E4", "ladder_detail E4"], "= 1 E5 0 0"),
    (["boardsize 19", "clear_board", "play black K11", "play black J10", "play black L10",
      "play black K9", "dump_regions black"], "\n".join(DIAMOND)),
]


def run(ours, commands):
    out = subprocess.run([ours], input="\n".join(commands + ["quit"]) + "\n",
                         capture_output=True, text=True, timeout=60).stdout
    answers = [a for a in out.split("\n\n") if a.strip() != ""]
    return answers[len(commands) - 1]


def main():
    ours = sys.argv[1]
    failures = 0
    for commands, expected in CASES:
        got = run(ours, commands)
        if expected is None:
            ok = got.startswith("=") and len(got.split("\n")) == 10
        elif expected.startswith("?") or expected.startswith("="):
            ok = got.strip() == expected
        else:
            ok = got.startswith("=") and got[1:].strip("\n ").split("\n") == expected.strip("\n").split("\n")
        if not ok:
            failures += 1
            print("FAIL %r\n  expected %r\n  got      %r" % (commands[-1], expected, got))
    print("%d of %d cases pass" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
