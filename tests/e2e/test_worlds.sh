#!/usr/bin/env bash
# Worlds from inside the editor, as a user works them. "New world..." makes a 300 x 200 world at
# height 50 and the editor goes on in it; a stroke and Ctrl+S save it. "Open world..." of the
# first world with an unsaved stroke asks first: "Cancel" stays, "Discard" opens the other world
# without saving, "Save" saves and then opens. "Save as..." writes the world with its unsaved
# stroke into a new folder and goes on there; the old folder keeps its files byte for byte.
source "$(dirname "$0")/lib.sh"
bare_ground
second=$WORLD/second; third=$WORLD/third

at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.5}"; }
click_at() { at "$1" "$2"; xdotool click 1; sleep "${3:-0.8}"; }
type_into() { click_at "$1" "$2" 0.3; xdotool key ctrl+a BackSpace; xdotool type --delay 20 "$3"; sleep 0.3; }
new_world=(678 13); open_world=(789 13); save_as=(945 13); edit_heights=(98 13)
new_folder=(572 304); new_size=(499 338); new_height=(499 372); new_create=(533 470)
chooser_path=(510 219); chooser_ok=(563 595)
answer_save=(380 451); answer_discard=(512 451); answer_cancel=(644 451)
starts() { grep -c "^Walk $" "$WORLD/stdout.txt" 2>/dev/null || echo 0; }
# After the editor started again on world $1 (its $2-th start): its window, ready.
reopened() {
    for _ in $(seq 300); do [ "$(starts)" -ge "$2" ] && break; sleep 0.2; done
    [ "$(starts)" -ge "$2" ] || fail "the editor did not start again on $1"
    window=$(wait_window "$1 - World Editor" 60) || fail "no window titled \"$1 - World Editor\""
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 2
}
stroke() { click_at "${edit_heights[@]}"; click_at 600 600 1; }
title() { xdotool getwindowname "$window"; }
# Waits for a background save to end: the title of world $1 loses its '*'.
saved_title() {
    for _ in $(seq 100); do [ "$(title)" = "$1 - World Editor" ] && { sleep 0.5; return 0; }; sleep 0.2; done
    fail "the save did not end: the title is \"$(title)\""
}

open_editor
# New world.
click_at "${new_world[@]}"
type_into "${new_folder[@]}" "$second"
type_into "${new_size[@]}" "300x200"
type_into "${new_height[@]}" "50"
click_at "${new_create[@]}"
reopened second 2
[ "$(stat -c %s "$second/Media/mapa.bin")" -eq 120000 ] || fail "the new world's heightmap is not 300 x 200 samples"
cp "$second/Media/mapa.bin" "$WORLD/second-flat.bin"
stroke
xdotool key ctrl+s
saved_title second
xdotool key Escape; sleep 0.5   # the "Saved" message
cmp -s "$second/Media/mapa.bin" "$WORLD/second-flat.bin" && fail "Ctrl+S did not save the new world's stroke"
cp "$second/Media/mapa.bin" "$WORLD/second-saved.bin"

# Open world... with an unsaved stroke: Cancel, then Discard.
stroke
[ "$(title)" = "*second - World Editor" ] || fail "the stroke left the title \"$(title)\""
click_at "${open_world[@]}"
type_into "${chooser_path[@]}" "$WORLD"
click_at "${chooser_ok[@]}"
shot "$window" worlds-question >/dev/null
click_at "${answer_cancel[@]}"
[ "$(title)" = "*second - World Editor" ] || fail "Cancel left the world: \"$(title)\""
click_at "${open_world[@]}"
type_into "${chooser_path[@]}" "$WORLD"
click_at "${chooser_ok[@]}"
click_at "${answer_discard[@]}"
reopened "$(basename "$WORLD")" 3
cmp -s "$second/Media/mapa.bin" "$WORLD/second-saved.bin" || fail "Discard saved the stroke"
[ ! -d "$second/Media/.autosave" ] || fail "the discarded edits' autosave is still there"

# A stroke in the first world, then Open world... of the second with Save.
stroke
click_at "${open_world[@]}"
type_into "${chooser_path[@]}" "$second"
click_at "${chooser_ok[@]}"
click_at "${answer_save[@]}" 1.5
reopened second 4
cmp -s "$WORLD/Media/mapa.bin" "$BUILD_DIR/media/seed/mapa.bin" && fail "Save did not save the first world's stroke"

# Save as... with an unsaved stroke: into a new folder, where the editor goes on.
for f in "$second"/Media/*; do cp "$f" "$WORLD/before-$(basename "$f")"; done
stroke
click_at "${save_as[@]}"
type_into "${chooser_path[@]}" "$third"
click_at "${chooser_ok[@]}" 2
window=$(wait_window "third - World Editor" 20) || fail "after Save as the title is \"$(title)\""
for f in "$second"/Media/*; do
    cmp -s "$f" "$WORLD/before-$(basename "$f")" || fail "Save as changed the old folder's $(basename "$f")"
done
for f in mapa.bin terrain.png scene.xml; do
    [ -s "$third/Media/$f" ] || fail "Save as wrote no $f"
done
cmp -s "$third/Media/mapa.bin" "$second/Media/mapa.bin" && fail "Save as did not write the unsaved stroke"
cmp -s "$third/Media/scene.xml" "$second/Media/scene.xml" || fail "Save as wrote another scene"
[ -f "$third/ogre.cfg" ] && [ -f "$third/editor.cfg" ] || fail "Save as did not take the settings along"
grep -qx "$third" "$WORLD/config/world-editor/recent-worlds" || fail "the new folder is not among the recent worlds"

escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
