#!/usr/bin/env python3
"""Checks goboard-gtp's own commands: protocol framing, errors, loadsgf and the text codes."""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def converse(binary, commands):
    out = subprocess.run([binary], input="\n".join(commands) + "\n", capture_output=True,
                         text=True, timeout=30).stdout
    return [r.strip() for r in out.split("\n\n") if r.strip()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", required=True)
    parser.add_argument("--games", required=True)
    args = parser.parse_args()
    failures = []

    def expect(name, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (name, got, want))

    # Framing, ids, comments, errors, either colour at any time, undo.
    replies = converse(args.ours, [
        "7 protocol_version", "# a comment line", "", "boardsize 9", "frobnicate",
        "play b e5", "play b d5", "play w e5", "play w z9", "is_legal w e5", "is_legal w e6",
        "undo", "undo", "undo", "list_stones black", "boardsize 25", "fixed_handicap 1",
        "fixed_handicap 4", "fixed_handicap 4", "quit", "name"])
    expect("framing", replies, [
        "=7 2", "=", "? unknown command", "=", "=", "? illegal move",
        "? invalid color or coordinate", "= 0", "= 1", "=", "=", "? cannot undo", "=",
        "? unacceptable size", "? invalid handicap", "= G7 C3 G3 C7", "? board not empty", "="])

    # Tabs separate words, other control characters vanish, even inside a word.
    replies = converse(args.ours, ["2\tname", "na\x01me # comment", "  \x7f  ", "\tquit"])
    expect("control characters", replies, ["=2 goboard-gtp", "= goboard-gtp", "="])

    # A capture, prisoners and the text codes.
    replies = converse(args.ours, [
        "boardsize 9", "play b a8", "play w a9", "play b b9", "captures black",
        "play w pass", "moves_sgf", "moves_sgf 2 2", "moves_sgf 0 99", "moves_txt"])
    expect("capture", replies[4], "= 1")
    expect("moves_sgf", replies[6], "= ;B[ab];W[aa];B[ba];W[``]")
    expect("moves_sgf range", replies[7], "= ;W[aa]")
    expect("moves_sgf clamped", replies[8], "= ;B[ab];W[aa];B[ba];W[``]")
    expect("moves_txt", replies[9].split("\n"),
           ["= PMABBBCCB", "PMACWBBBB", "PMADBCBBC", "PMAEWAAAA"])

    # Reader queries follow the position through play, undo and clear_board.
    replies = converse(args.ours, [
        "boardsize 9", "play w e5", "play b e6", "play b d5", "play b f4", "ladder_attack e5",
        "play w g6", "ladder_attack e5", "undo", "ladder_attack e5", "play b e4",
        "ladder_attack e5", "clear_board", "ladder_attack e5"])
    expect("ladder follows the position", [replies[i] for i in (5, 7, 9, 11, 13)], [
        "= 1 E4", "= 1 F5", "= 1 E4", "? string must have exactly 2 liberties",
        "? vertex must not be empty"])

    # ... through captures, passes and the estimator's own use of a reader.
    replies = converse(args.ours, [
        "boardsize 9", "play w e5", "play b e6", "play b d5", "play b f4", "estimate",
        "ladder_attack e5", "play w e7", "play w d6", "play w f6", "ladder_attack e5",
        "play b f5", "ladder_attack e5", "play b pass", "ladder_detail e5"])
    expect("ladder follows captures", [replies[i] for i in (6, 10, 12, 14)], [
        "= 1 E4", "? string must have exactly 2 liberties", "= 0", "= 0 - 0 0"])

    # loadsgf of every historical record: its moves come back through moves_sgf.
    for name in sorted(os.listdir(args.games)):
        if not name.endswith(".sgf"):
            continue
        path = os.path.join(args.games, name)
        text = open(path, "rb").read().decode("latin-1")
        moves = "".join(re.findall(r";[BW]\[[a-s]*\]", text))
        replies = converse(args.ours, ["loadsgf " + path, "moves_sgf", "loadsgf %s 11" % path,
                                       "moves_sgf"])
        expect(name + " loadsgf", replies[0] in ("= black", "= white"), True)
        expect(name + " moves", replies[1], "= " + moves)
        expect(name + " first ten", replies[3], "= " + "".join(re.findall(r";[BW]\[[a-s]*\]", moves)[:10]))

    # Variations: only the first branch at each fork is the main line; escaped brackets in
    # texts, setup stones, compressed point lists and old-style identifiers are read.
    with tempfile.TemporaryDirectory() as tmp:
        cases = [
            ("(;SZ[9];B[aa](;W[bb](;B[cc])(;B[ee]))(;W[dd]))", "= ;B[aa];W[bb];B[cc]", "A9 C7", "B8"),
            ("(;SZ[9]C[a \\] (;B[zz\\]) b];B[aa];W[tt])", "= ;B[aa];W[``]", "A9", ""),
            ("(;SZ[9]HA[2]AB[cc][gg]PL[W];W[ee])", "= ;W[ee]", "C7 G3", "E5"),
            ("(;SZ[9]AB[aa:bb]AW[cc];B[ee])", "= ;B[ee]", "A9 B9 A8 B8 E5", "C7"),
            ("(;GaMe[1]SiZe[9];B[ee])", "= ;B[ee]", "E5", ""),
        ]
        for i, (body, want, black, white) in enumerate(cases):
            path = os.path.join(tmp, "tree%d.sgf" % i)
            open(path, "w").write(body)
            replies = converse(args.ours, ["loadsgf " + path, "moves_sgf", "list_stones black",
                                           "list_stones white"])
            expect("tree %r" % body, replies[1:], [want, ("= " + black).rstrip(),
                                                   ("= " + white).rstrip()])

    # Unreadable records are refused with a reason, never a crash.
    with tempfile.TemporaryDirectory() as tmp:
        for i, body in enumerate(["", "(;SZ[19];B[pd]", "(;SZ[40];B[aa])", "(;B[zz])",
                                  "(;SZ[9];B[aa];W[aa])", "(;C[unterminated"]):
            path = os.path.join(tmp, "bad%d.sgf" % i)
            open(path, "w").write(body)
            replies = converse(args.ours, ["loadsgf " + path, "name"])
            expect("bad record %r" % body, (replies[0][0], replies[1]), ("?", "= goboard-gtp"))
        replies = converse(args.ours, ["loadsgf " + os.path.join(tmp, "missing.sgf")])
        expect("missing record", replies[0][0], "?")

    for f in failures:
        print(f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
