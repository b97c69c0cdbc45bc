#!/usr/bin/env python3
"""Makes the GNU Go self-play fixtures of the board's differential test.

Each game is GNU Go (Debian package gnugo) playing both sides over GTP at a fixed seed
and level, so the same command rebuilds the same records. Some games start with a
handicap and some carry passes in the middle, so the board engine meets handicap
stones, passes and the kos that self-play produces. Records are standard SGF (main line
only) in games/, named <size>-<seed>.sgf.

Usage: make_games.py [--gnugo PATH] [--out DIR] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import random
import sys

# The GTP driver is shared with the other scripts that talk to engines.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gtp"))
from gtp_driver import Gtp  # noqa: E402

GNUGO = "/usr/games/gnugo"

# (size, seed, handicap, level, move limit)
GAMES = [
    (9, 1, 0, 1, 160), (9, 2, 0, 3, 160), (9, 3, 0, 5, 160), (9, 4, 2, 1, 160),
    (9, 5, 0, 1, 160), (9, 6, 3, 1, 160), (9, 7, 0, 8, 160),
    (13, 11, 0, 1, 260), (13, 12, 0, 3, 260), (13, 13, 2, 1, 260), (13, 14, 4, 1, 260),
    (13, 15, 0, 5, 260), (13, 16, 0, 1, 260), (13, 17, 5, 1, 260),
    (19, 21, 0, 1, 420), (19, 22, 0, 1, 420), (19, 23, 3, 1, 420), (19, 24, 9, 1, 420),
    (19, 25, 0, 3, 420), (19, 26, 6, 1, 420), (19, 27, 0, 1, 420),
]

LETTERS = "ABCDEFGHJKLMNOPQRST"


def vertex_to_sgf(vertex, size):
    if vertex.lower() == "pass":
        return ""
    col = LETTERS.index(vertex[0].upper()) + 1
    row = int(vertex[1:])
    return chr(96 + col) + chr(96 + size - row + 1)


def play_game(gnugo, size, seed, handicap, level, limit):
    rng = random.Random(seed)
    # A few passes in the middle of the game, at moves fixed by the seed.
    passes = set(rng.sample(range(10, limit // 2), 2)) if seed % 2 == 0 else set()
    gtp = Gtp([gnugo, "--mode", "gtp", "--seed", str(seed), "--level", str(level)], quiet=False)
    try:
        gtp.must("boardsize %d" % size)
        gtp.must("clear_board")
        gtp.must("komi %s" % ("0.5" if handicap else "6.5"))
        setup = []
        if handicap:
            setup = gtp.must("fixed_handicap %d" % handicap).split()
        colour = "W" if handicap else "B"
        moves = []
        last_pass = False
        while len(moves) < limit:
            if len(moves) in passes:
                gtp.must("play %s pass" % colour)
                vertex = "PASS"
            else:
                vertex = gtp.must("genmove %s" % colour)
            if vertex.lower() == "resign":
                break
            moves.append((colour, vertex))
            is_pass = vertex.lower() == "pass"
            if is_pass and last_pass:
                break
            last_pass = is_pass
            colour = "B" if colour == "W" else "W"
    finally:
        gtp.close()
    header = "(;GM[1]FF[4]CA[UTF-8]SZ[%d]KM[%s]PB[GNU Go 3.8]PW[GNU Go 3.8]" % (
        size, "0.5" if handicap else "6.5")
    header += "GC[GNU Go self-play, seed %d, level %d]" % (seed, level)
    if handicap:
        header += "HA[%d]AB%s" % (handicap, "".join("[%s]" % vertex_to_sgf(v, size)
                                                     for v in setup))
    body = ""
    for i, (c, v) in enumerate(moves):
        body += ";%s[%s]" % (c, vertex_to_sgf(v, size))
        if i % 10 == 9:
            body += "\n"
    return header + "\n" + body + ")\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--gnugo", default=GNUGO)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "games"))
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    def make(game):
        size, seed, handicap, level, limit = game
        sgf = play_game(args.gnugo, size, seed, handicap, level, limit)
        path = os.path.join(args.out, "%d-%d.sgf" % (size, seed))
        with open(path, "w", encoding="utf-8") as f:
            f.write(sgf)
        return path

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for path in pool.map(make, GAMES):
            print(path)


if __name__ == "__main__":
    main()
