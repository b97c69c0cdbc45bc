#!/bin/sh
# The explorer components' own context menus on a real display (SDL under Xvfb), used
# with the mouse as a user does: a right click on a file of the list, Delete, the
# question answered Yes (the file goes to the trash with its info file); a right click
# on a folder of the tree, New Folder, a name typed into its caption.
# Usage: xvfb_explorer_menus.sh SETUP_EXPLORER_WINDOW OUTPUT_DIR   (run by run_under_xvfb.sh)
set -u
out=$2
mkdir -p "$out"
scratch=$(mktemp -d) || { echo "FAIL: no scratch folder under ${TMPDIR:-/tmp}"; exit 1; }
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME/games" "$HOME/records"
echo "move 37" >"$HOME/note.txt"
fail() { echo "$1"; import -window root "$out/explorer_failed.png" 2>/dev/null; exit 1; }

"$1" >"$scratch/places" 2>"$scratch/stderr" &
pid=$!
i=0
while ! grep -q '^ready' "$scratch/places" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
grep -q '^ready' "$scratch/places" || { cat "$scratch/stderr"; fail "the explorer window did not come up"; }
place() { awk -v kind="$1" -v name="$2" '$1 == kind && $2 == name { print $3, $4 }' "$scratch/places"; }
window=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)

# The list: a right click on the file opens its menu 10 pixels right and below the
# pointer; Delete is its eighth command (after seven commands and three separators).
set -- $(place item note.txt)
[ $# -eq 2 ] || fail "note.txt is not in the list"
xdotool mousemove "$1" "$2" click 3
sleep 0.5
import -window root "$out/explorer_list_menu.png"
xdotool mousemove $(($1 + 40)) $(($2 + 10 + 1 + 7 * 19 + 3 * 8 + 9)) click 1
sleep 0.5
box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v "^$window\$" | tail -n1)
[ -n "$box" ] || fail "no question before the delete"
import -window root "$out/explorer_delete_question.png"
[ -f "$HOME/note.txt" ] || fail "the file went before the question was answered"
eval $(xdotool getwindowgeometry --shell "$box")
# Yes is the left one of the two buttons.
xdotool mousemove $((X + WIDTH / 2 - 40)) $((Y + HEIGHT - 24)) click 1
sleep 0.5
[ ! -e "$HOME/note.txt" ] || fail "the file is still there after Yes"
[ -f "$XDG_DATA_HOME/Trash/files/note.txt" ] || fail "the file is not in the trash"
grep -q "^Path=$HOME/note.txt\$" "$XDG_DATA_HOME/Trash/info/note.txt.trashinfo" || fail "no trash info"

# The tree: a right click on a folder selects it and opens the tree's menu; New Folder
# is its first command and opens the new folder's caption for a name.
set -- $(place node games)
[ $# -eq 2 ] || fail "games is not in the tree"
xdotool mousemove "$1" "$2" click 3
sleep 0.5
import -window root "$out/explorer_tree_menu.png"
xdotool mousemove $(($1 + 40)) $(($2 + 10 + 1 + 9)) click 1
sleep 0.5
[ -d "$HOME/games/New Folder" ] || fail "no new folder"
xdotool windowfocus "$window" 2>/dev/null
xdotool type --delay 30 "made"
xdotool key Return
sleep 0.5
import -window root "$out/explorer_renamed.png"
[ -d "$HOME/games/made" ] || fail "the new folder was not named"
echo "explorer menus: delete asked and trashed, a folder made and named"
