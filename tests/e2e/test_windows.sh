#!/usr/bin/env bash
# The colour panel as a user uses it: "Ambient light" in the menu bar, a much brighter colour typed
# into the red, green and blue values, OK: the 3D view brightens; Cancel closes the panel.
source "$(dirname "$0")/lib.sh"

start_editor
answer_dialog Accept
window=$(wait_window "OGRE Render Window" 60) || fail "no render window after Accept"
wait_ready
view=680x280+320+400       # the 3D view below the colour panel, right of the tool window
xdotool mousemove --window "$window" 600 600
sleep 1
before=$(print_screen)
cp "$before" "$ARTIFACTS/windows-ambient-before.jpg"

# Places of the panel's widgets in the 1024x768 window (colourpanel.layout).
ambient_item="442 13"; edit_red="625 175"; edit_green="625 205"; edit_blue="625 235"
ok_button="520 314"; cancel_button="616 314"
panel=320x270+352+66

xdotool mousemove --window "$window" $ambient_item click 1
sleep 2
opened=$(print_screen)
cp "$opened" "$ARTIFACTS/windows-panel.jpg"
# The panel is up: its light client area now covers what was the dark 3D view.
above "$(brightness "$opened" "$panel")" "$(awk -v b="$(brightness "$before" "$panel")" 'BEGIN { print b + 0.2 }')" ||
    fail "\"Ambient light\" opened no colour panel (see $ARTIFACTS/windows-panel.jpg)"

# Each value: click into it, clear it, type 255.
for edit in "$edit_red" "$edit_green" "$edit_blue"; do
    xdotool mousemove --window "$window" $edit click 1
    sleep 0.3
    xdotool key End BackSpace BackSpace BackSpace BackSpace 2 5 5
    sleep 0.3
done
xdotool mousemove --window "$window" $ok_button click 1
sleep 1
xdotool mousemove --window "$window" $cancel_button click 1
sleep 1
xdotool mousemove --window "$window" 600 600
sleep 1
after=$(print_screen)
cp "$after" "$ARTIFACTS/windows-ambient-after.jpg"

dark=$(brightness "$before" "$view")
bright=$(brightness "$after" "$view")
# The scene's lights light the view too, so a white ambient adds less than it would alone.
above "$bright" "$(awk -v d="$dark" 'BEGIN { print d * 1.25 + 0.03 }')" ||
    fail "the view did not brighten with a white ambient light: $dark -> $bright (see $ARTIFACTS/windows-ambient-*.jpg)"
# Cancel closed the panel: its place shows the 3D view again.
above "$(brightness "$opened" "$panel")" "$(brightness "$after" "$panel")" || fail "Cancel left the colour panel open"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
