#!/usr/bin/env python3
"""Writes seeds of the memo's edit-script fuzz target (EditFuzz.cpp) for what random bytes
rarely reach on the memo's window: background formatting of many wrapped lines while the
view scrolls, selection drags that leave the control and come back, double clicks, both
scroll bars with long lines, and font and caret changes while typing. Each step is
written as the target reads it: an operation byte (mod 17), then its arguments.

    python3 memo/fuzz/edit_seeds.py memo/fuzz/corpus/Edit
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Script.Text()'s alphabet; its last pick (index 18) is the terminating zero.
ALPHABET = "ab \t\r\n\x01\x02\x03\x04\x15<>[]가go"
KEYS = ["left", "right", "up", "down", "home", "end", "prior", "next", "back", "delete",
        "insert", "tab"]
TYPED = [" ", "a", "\r", "\t", "\x02", "가"]
SHIFT, CTRL, ALT = 1, 2, 4
SB_LINEDOWN, SB_PAGEDOWN, SB_THUMBTRACK, SB_BOTTOM = 1, 3, 5, 7
UM_IMMEDIATE, UM_ON_NEED, UM_BACKGROUND = 0, 1, 2
SS_BOTH = 3
MOVE, DOWN, UP = 0, 1, 2


def text(s):
    assert len(s) < 12
    return [len(s)] + [ALPHABET.index(c) for c in s]


def insert(at, sel, s):
    return [0, at, sel + 8] + text(s)


def undo():
    return [3]


def redo():
    return [4]


def width(px):
    return [5, px - 7]


def word_wrap(on):
    return [6, int(on)]


def add_line():
    return [9, 0]


def key(name, mods=0):
    return [12, KEYS.index(name), mods]


def typed(ch):
    return [14, TYPED.index(ch)]


def pointer(kind, x, y, alt=False):
    return [16, kind, x + 10, y + 20, 0 if alt else 1]


def update_mode(mode):
    return [11, 0, mode]


def scroll_bars(style):
    return [11, 1, style]


def scroll(code, thumb=0, vertical=True):
    return [11, 2, code, thumb // 4, int(vertical)]


def wheel(notches):
    return [11, 4, notches + 4]


def font_height(h):
    return [11, 5, h - 8]


def double_click(x, y):
    return [11, 6, x + 10, y + 20]


def run_loop():
    return [11, 7]


def lines(n):
    return sum((add_line() for _ in range(n)), [])


SEEDS = {
    # Many wrapped lines formatted in slices while the view moves and the text changes.
    "view-background": [0] + update_mode(UM_BACKGROUND) + lines(30) + width(47) + run_loop()
    + scroll(SB_THUMBTRACK, 40) + font_height(20) + key("next") + lines(6)
    + scroll(SB_PAGEDOWN) + width(120) + key("end", CTRL) + typed("a") + undo()
    + update_mode(UM_ON_NEED) + key("home", CTRL) + width(60) + scroll(SB_BOTTOM)
    + run_loop(),
    # A selection dragged below the control (the view scrolls on a timer), brought back
    # and dropped; undone and redone.
    "view-drag": [1] + lines(12) + pointer(DOWN, 10, 5) + pointer(MOVE, 60, 5)
    + pointer(UP, 60, 5) + pointer(MOVE, 30, 5) + pointer(DOWN, 30, 5)
    + pointer(MOVE, 30, 110) + run_loop() + run_loop() + pointer(MOVE, 40, 40)
    + pointer(UP, 40, 40) + undo() + redo() + pointer(DOWN, 5, 5) + pointer(MOVE, 5, 115)
    + run_loop() + pointer(UP, 5, 115),
    # Word selection by a double click, widened by the pointer, then in the margin.
    "view-double-click": [0] + insert(0, 0, "go [ab] go") + insert(0, 0, "ab go\r\nab")
    + double_click(20, 2) + pointer(MOVE, 70, 20) + pointer(UP, 70, 20)
    + double_click(1, 18) + pointer(UP, 1, 18) + typed("a"),
    # Both bars over long lines without wrap: line, page and thumb codes, the wheel, and
    # keys that scroll horizontally.
    "view-scroll-bars": [1] + word_wrap(False) + scroll_bars(SS_BOTH)
    + insert(0, 0, "ab ab ab ab") * 6 + lines(10) + scroll(SB_LINEDOWN, 0, False)
    + scroll(SB_THUMBTRACK, 200, False) + scroll(SB_PAGEDOWN) + wheel(-3) + wheel(2)
    + key("end") + key("right") + key("home") + key("next", SHIFT) + run_loop(),
    # Font changes under the caret while typing in overwrite mode and moving by keys.
    "view-font-caret": [0] + lines(5) + key("down") + typed("a") + font_height(23)
    + [15, 230] + typed("가") + key("end") + typed("\t") + font_height(8) + key("up", SHIFT)
    + typed(" ") + key("prior") + run_loop(),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "Edit")
    os.makedirs(out, exist_ok=True)
    for name, script in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes(script))


if __name__ == "__main__":
    main()
