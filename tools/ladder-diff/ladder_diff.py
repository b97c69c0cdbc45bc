#!/usr/bin/env python3
"""Differential test of the ladder search against GNU Go.

Replays game records through goboard-gtp and GNU Go side by side, and optionally
positions of random legal play at a fixed seed. At sampled positions every string with
exactly two liberties is put to both programs with `ladder_attack`,
and their verdicts (captured or not) must agree. Answers that involve a ko on either
side are left out: GNU Go reports them with codes 2 and 3, goboard-gtp's ladder_detail
with its ko flag.

Exit status: 0 all agree, 1 a disagreement (each is printed with its position),
77 GNU Go or the records are missing.
"""
import argparse
import glob
import os
import random
import re
import shutil
import sys
import time

# The GTP driver is shared with the other scripts that talk to engines.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gtp"))
from gtp_driver import Gtp  # noqa: E402

LETTERS = "ABCDEFGHJKLMNOPQRST"


def read_main_line(path):
    """(size, setup [(colour, x, y)], moves [(colour, x, y)]) of the first game's main
    line; x and y count from 1 at the top left, (0, 0) is a pass."""
    with open(path, "rb") as f:
        data = f.read().decode("utf-8", errors="replace")
    size = 19
    setup, moves = [], []
    depth = 0
    seen_branch = False
    i = 0
    prop = ""
    while i < len(data):
        ch = data[i]
        if ch == "(":
            if seen_branch and depth >= 1:
                # Skip every variation after the main line's first one.
                skip, j = 1, i + 1
                while j < len(data) and skip:
                    if data[j] == "[":
                        j = data.index("]", j) if "]" in data[j:] else len(data)
                        while j < len(data) and data[j - 1] == "\\" and data[j] == "]":
                            j = data.index("]", j + 1)
                    elif data[j] == "(":
                        skip += 1
                    elif data[j] == ")":
                        skip -= 1
                    j += 1
                i = j
                continue
            depth += 1
            i += 1
            continue
        if ch == ")":
            depth -= 1
            seen_branch = True
            if depth <= 0:
                break
            i += 1
            continue
        if ch.isalpha() and ch.isupper():
            j = i
            while j < len(data) and data[j].isalpha():
                j += 1
            prop = re.sub("[a-z]", "", data[i:j])
            i = j
            continue
        if ch == "[":
            j = i + 1
            value = []
            while j < len(data) and data[j] != "]":
                if data[j] == "\\" and j + 1 < len(data):
                    j += 1
                value.append(data[j])
                j += 1
            value = "".join(value)
            i = j + 1
            if prop == "SZ":
                try:
                    size = int(value.split(":")[0])
                except ValueError:
                    pass
            elif prop in ("AB", "AW", "B", "W"):
                colour = "black" if prop in ("AB", "B") else "white"
                if len(value) >= 2 and value[:2] != "tt" or (value[:2] == "tt" and size > 19):
                    x, y = ord(value[0]) - 96, ord(value[1]) - 96
                    if not (1 <= x <= size and 1 <= y <= size):
                        x = y = 0
                else:
                    x = y = 0
                (setup if prop in ("AB", "AW") else moves).append((colour, x, y))
            continue
        if ch == ";":
            seen_branch = False
        i += 1
    return size, setup, moves


def vertex(size, x, y):
    if x == 0:
        return "pass"
    return "%s%d" % (LETTERS[x - 1], size - y + 1)


def two_liberty_strings(size, stones):
    """One stone (x, y) of each string with exactly two liberties."""
    seen = set()
    found = []
    for (x, y), colour in sorted(stones.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        if (x, y) in seen:
            continue
        group, libs, todo = {(x, y)}, set(), [(x, y)]
        while todo:
            px, py = todo.pop()
            for nx, ny in ((px - 1, py), (px + 1, py), (px, py - 1), (px, py + 1)):
                if not (1 <= nx <= size and 1 <= ny <= size):
                    continue
                c = stones.get((nx, ny))
                if c is None:
                    libs.add((nx, ny))
                elif c == colour and (nx, ny) not in group:
                    group.add((nx, ny))
                    todo.append((nx, ny))
        seen |= group
        if len(libs) == 2:
            found.append((x, y))
    return found


def board_stones(engine, size):
    stones = {}
    for colour in ("black", "white"):
        for v in engine.must("list_stones " + colour).split():
            x = LETTERS.index(v[0].upper()) + 1
            y = size - int(v[1:]) + 1
            stones[(x, y)] = colour
    return stones


def diagram(size, stones):
    rows = []
    for y in range(1, size + 1):
        rows.append("".join({"black": "X", "white": "O"}.get(stones.get((x, y)), ".")
                            for x in range(1, size + 1)))
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ours", required=True)
    parser.add_argument("--gnugo", default="/usr/games/gnugo")
    parser.add_argument("--every", type=int, default=3, help="sample every Nth position")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--random", type=int, default=0,
                        help="also compare on this many positions of random legal play")
    parser.add_argument("--seed", type=int, default=11, help="seed of the random positions")
    parser.add_argument("records", nargs="+", help="SGF files or folders of them")
    args = parser.parse_args()

    if not shutil.which(args.gnugo) and not os.path.exists(args.gnugo):
        print("GNU Go not found: skipped")
        return 77
    files = []
    for r in args.records:
        if not os.path.exists(r):
            print("no records at %s" % r)
            return 1
        files += sorted(glob.glob(os.path.join(r, "*.sgf"))) if os.path.isdir(r) else [r]
    if not files:
        print("no records in %s" % " ".join(args.records))
        return 1

    ours = Gtp([args.ours])
    gnugo = Gtp([args.gnugo, "--mode", "gtp", "--level", "0"])
    started = time.time()
    asked = agreed = ko_skipped = positions = captured = 0
    disagreements = []

    def compare(where, size):
        """Puts every two-liberty string of the current position to both programs."""
        nonlocal asked, agreed, ko_skipped, captured
        stones = board_stones(ours, size)
        for (sx, sy) in two_liberty_strings(size, stones):
            v = vertex(size, sx, sy)
            okg, g = gnugo.ask("ladder_attack " + v)
            oko, o = ours.ask("ladder_detail " + v)
            if not (okg and oko):
                disagreements.append((where, v, "refused: gnugo %r ours %r" % (g, o), diagram(size, stones)))
                continue
            gcode = int(g.split()[0])
            ocaptured, _, oko_flag, _ = o.split()
            if gcode in (2, 3) or oko_flag == "1":
                ko_skipped += 1
                continue
            asked += 1
            captured += gcode == 1
            if (gcode == 1) == (ocaptured == "1"):
                agreed += 1
            else:
                disagreements.append((where, v, "gnugo %s, ours %s" % (g, o), diagram(size, stones)))

    try:
        for path in files:
            size, setup, moves = read_main_line(path)
            if not 1 <= size <= 19:
                continue
            for engine in (ours, gnugo):
                engine.must("boardsize %d" % size)
                engine.must("clear_board")
            for colour, x, y in setup:
                if x:
                    for engine in (ours, gnugo):
                        engine.must("play %s %s" % (colour, vertex(size, x, y)))
            for n, (colour, x, y) in enumerate(moves, 1):
                ok1, _ = ours.ask("play %s %s" % (colour, vertex(size, x, y)))
                ok2, _ = gnugo.ask("play %s %s" % (colour, vertex(size, x, y)))
                if not (ok1 and ok2):
                    break
                if n % args.every:
                    continue
                positions += 1
                compare("%s after move %d" % (os.path.basename(path), n), size)
        rng = random.Random(args.seed)
        for k in range(args.random):
            size = rng.choice([9, 13, 19])
            for engine in (ours, gnugo):
                engine.must("boardsize %d" % size)
                engine.must("clear_board")
            colour = "black"
            for _ in range(rng.randint(10, size * size // 2)):
                v = vertex(size, rng.randint(1, size), rng.randint(1, size))
                if ours.ask("play %s %s" % (colour, v))[0]:
                    if not gnugo.ask("play %s %s" % (colour, v))[0]:
                        disagreements.append(("random position %d" % k, v, "legality differs", ""))
                        break
                colour = "white" if colour == "black" else "black"
            positions += 1
            compare("random position %d (seed %d)" % (k, args.seed), size)
    finally:
        ours.close()
        gnugo.close()

    for where, v, what, picture in disagreements:
        print("%s, string at %s: %s" % (where, v, what))
        print(picture)
    rate = 100.0 * agreed / asked if asked else 100.0
    print("%d records, %d positions, %d two-liberty strings compared (%d captured by GNU Go), "
          "%d agree (%.2f%%), %d left out for ko, %.1f s"
          % (len(files), positions, asked, captured, agreed, rate, ko_skipped, time.time() - started))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
