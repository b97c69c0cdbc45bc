#!/usr/bin/env python3
"""Differential test of the board engine against GNU Go.

Replays game records through goboard-gtp and GNU Go side by side and compares, after
every move, the stones of both colours and the prisoners of both sides; at a sample of
positions (every tenth move and every single-stone capture, so kos are met) the legality
of every point for both colours, and that taking two moves back and replaying them gives
the same position; and the handicap placements of every count on 9, 13 and 19 lines.

Exit status: 0 all agree, 1 a difference (each is printed), 77 GNU Go is missing.
"""
import argparse
import glob
import os
import shutil
import sys

# The GTP driver is shared with the other scripts that talk to engines.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gtp"))
from gtp_driver import Gtp  # noqa: E402

LETTERS = "ABCDEFGHJKLMNOPQRST"


def read_main_line(path):
    """(size, setup [(colour, vertex)], moves [(colour, vertex)]) of a record's main line."""
    text = open(path, "rb").read().decode("latin-1")
    size, setup, moves = 19, [], []
    branches = []          # [is_main, child_taken]
    props = []             # (ident, value) of main-line nodes, in order
    ident, i = "", 0
    while i < len(text):
        c = text[i]
        if c == "(":
            main = not branches or (branches[-1][0] and not branches[-1][1])
            if branches:
                branches[-1][1] = True
            branches.append([main, False])
        elif c == ")":
            branches.pop()
            if not branches:
                break
        elif c == ";":
            ident = ""
        elif c.isalpha():
            if c.isupper():
                ident = ident + c if i > 0 and text[i - 1].isalpha() else c
        elif c == "[":
            j, value = i + 1, ""
            while text[j] != "]":
                if text[j] == "\\":
                    j += 1
                value += text[j]
                j += 1
            if branches and branches[-1][0]:
                props.append((ident, value))
            i = j
        i += 1
    for ident, value in props:
        if ident == "SZ":
            size = int(value.split(":")[0])
    def vertex(v):
        if v == "" or (v == "tt" and size <= 19):
            return "pass"
        x, y = ord(v[0]) - 96, ord(v[1]) - 96
        return "%s%d" % (LETTERS[x - 1], size - y + 1)
    for ident, value in props:
        if ident in ("AB", "AW"):
            setup.append(("black" if ident == "AB" else "white", vertex(value)))
        elif ident in ("B", "W"):
            moves.append(("black" if ident == "B" else "white", vertex(value)))
    return size, setup, moves


class Differ:
    def __init__(self, ours, gnugo):
        self.ours = Gtp([ours])
        self.gnugo = Gtp([gnugo, "--mode", "gtp", "--quiet"])
        self.failures = []
        self.checks = 0

    def both(self, command):
        return self.ours.ask(command), self.gnugo.ask(command)

    def fail(self, where, what):
        self.failures.append("%s: %s" % (where, what))
        print("DIFFERENCE %s: %s" % (where, what), flush=True)

    def same(self, where, command, as_set=True):
        (ok1, a), (ok2, b) = self.both(command)
        self.checks += 1
        if ok1 != ok2:
            self.fail(where, "%r: goboard-gtp %s, GNU Go %s" % (command, ok1, ok2))
            return False
        if as_set:
            a, b = set(a.split()), set(b.split())
        if a != b:
            if as_set:
                self.fail(where, "%r: only goboard-gtp %s; only GNU Go %s"
                          % (command, sorted(a - b), sorted(b - a)))
            else:
                self.fail(where, "%r: goboard-gtp %r, GNU Go %r" % (command, a, b))
            return False
        return True

    def position(self, where):
        ok = self.same(where, "list_stones black")
        ok &= self.same(where, "list_stones white")
        ok &= self.same(where, "captures black", as_set=False)
        ok &= self.same(where, "captures white", as_set=False)
        return ok

    def legality(self, where):
        ok = self.same(where, "all_legal black")
        return self.same(where, "all_legal white") and ok

    def replay(self, name, size, setup, moves):
        for engine in (self.ours, self.gnugo):
            engine.must("boardsize %d" % size)
            engine.must("clear_board")
        for colour, v in setup:
            self.same("%s setup" % name, "play %s %s" % (colour, v), as_set=False)
        captures = 0
        for n, (colour, v) in enumerate(moves, 1):
            where = "%s move %d (%s %s)" % (name, n, colour, v)
            if not self.same(where, "play %s %s" % (colour, v), as_set=False):
                return
            if not self.position(where):
                return
            taken = int(self.ours.must("captures black")) + int(self.ours.must("captures white"))
            single = taken - captures == 1
            captures = taken
            if n % 10 == 0 or single:
                self.legality(where)
                if n >= 2:
                    for engine in (self.ours, self.gnugo):
                        engine.must("undo")
                        engine.must("undo")
                    self.position(where + " after two undos")
                    for c, mv in moves[n - 2:n]:
                        self.same(where + " replaying", "play %s %s" % (c, mv), as_set=False)
                    self.position(where + " replayed")

    def handicaps(self):
        # The third stone: GNU Go puts it on the upper left star point, which is our
        # variant 0; the client's default variant 1 puts it on the lower right, so with
        # variant 1 a handicap of 3 differs by design in that one stone. Counts above 9 are
        # beyond GNU Go's fixed handicaps; the client's table for them is unit-tested.
        expected_variant1 = {3}
        for size in (9, 13, 19):
            for count in range(2, 10):
                for variant in (0, 1):
                    where = "handicap %d on %d lines, variant %d" % (count, size, variant)
                    for engine in (self.ours, self.gnugo):
                        engine.must("boardsize %d" % size)
                        engine.must("clear_board")
                    self.ours.must("handicap_variant %d" % variant)
                    (ok1, a), (ok2, b) = self.both("fixed_handicap %d" % count)
                    self.checks += 1
                    a, b = set(a.split()), set(b.split())
                    if not (ok1 and ok2):
                        self.fail(where, "refused: goboard-gtp %s, GNU Go %s" % (ok1, ok2))
                    elif variant == 1 and count in expected_variant1:
                        if len(a) != count or len(a & b) != count - 1:
                            self.fail(where, "expected one stone to differ: %s vs %s"
                                      % (sorted(a), sorted(b)))
                    elif a != b:
                        self.fail(where, "%s vs %s" % (sorted(a), sorted(b)))
                    else:
                        self.position(where)

    def close(self):
        self.ours.close()
        self.gnugo.close()


def main():
    parser = argparse.ArgumentParser(description="board engine vs GNU Go")
    parser.add_argument("--ours", required=True)
    parser.add_argument("--gnugo", default=shutil.which("gnugo") or "/usr/games/gnugo")
    parser.add_argument("--games", nargs="+", required=True, help="folders of SGF records")
    args = parser.parse_args()
    if not os.access(args.gnugo, os.X_OK):
        print("GNU Go not found at %s: skipped" % args.gnugo)
        return 77
    records = []
    for folder in args.games:
        if not os.path.isdir(folder):
            print("no folder of records at %s" % folder)
            return 1
        records += sorted(glob.glob(os.path.join(folder, "*.sgf")))
    if not records:
        print("no records found in %s" % args.games)
        return 1
    differ = Differ(args.ours, args.gnugo)
    try:
        sizes = set()
        for path in records:
            size, setup, moves = read_main_line(path)
            sizes.add(size)
            differ.replay(os.path.basename(path), size, setup, moves)
        differ.handicaps()
    finally:
        differ.close()
    print("%d records (sizes %s), %d comparisons, %d differences"
          % (len(records), sorted(sizes), differ.checks, len(differ.failures)))
    return 1 if differ.failures else 0


if __name__ == "__main__":
    sys.exit(main())
