#!/usr/bin/env bash
# Flying as a user does it: choose "Edit heights" in the menu bar, hold W, and the view moves on;
# back in walk mode W no longer moves the camera.
source "$(dirname "$0")/lib.sh"
# Only the camera may change the picture: no wandering figures.
bare_ground

open_editor

# Holds a key for the given seconds with the pointer resting in the 3D view.
hold() { xdotool mousemove --window "$window" 600 450 keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 1; }
view=700x600+300+80        # the 3D view right of the tool window, above the coordinates label
coordinates=200x60+8+700   # the coordinates label

# Walk mode (the start mode): W does not fly the camera.
xdotool mousemove --window "$window" 600 450
sleep 1
before=$(print_screen)
hold w 1.5
after=$(print_screen)
still=$(changed "$before" "$after" "$view" 3%)
[ "$still" -lt 2000 ] || fail "W moved the camera in walk mode ($still pixels changed)"
[ "$(changed "$before" "$after" "$coordinates" 3%)" -eq 0 ] || fail "the coordinates changed in walk mode"

# "Edit heights" in the menu bar.
xdotool mousemove --window "$window" 115 13 click 1
sleep 1
xdotool mousemove --window "$window" 600 450
sleep 1
before=$(print_screen)
hold w 3
after=$(print_screen)
cp "$before" "$ARTIFACTS/fly-before.jpg"; cp "$after" "$ARTIFACTS/fly-after.jpg"
# In the edit modes the label shows the 3D pointer, which stays; the flight shows in the view (the
# unlit ground is dark, so small differences count).
moved=$(changed "$before" "$after" "$view" 1%)
[ "$moved" -gt 20000 ] || fail "holding W in height editing did not move the view ($moved pixels changed)"
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "the mode change was not printed"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
