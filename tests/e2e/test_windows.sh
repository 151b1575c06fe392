#!/usr/bin/env bash
# The property windows and the colour panel as a user uses them, on the default world.
# Objects: in "Edit objects" the house in front of the start is selected with a click and its
# window opened with a right click (Left Ctrl held, so the mouse does not turn the camera); a
# typed size of 2 makes it grow; Delete removes it; the saved scene lacks it, also after a restart.
# Lights: a lamp post inserted at the 3D pointer, selected and right-clicked, opens the light
# window; a typed range is saved with its attenuation in Media/scene.xml.
# Colours: "Ambient light", a much brighter colour typed into the red, green and blue values, OK
# (which closes the panel); black typed, then Cancel, keeps the white:
# the view brightens, and stays so.
source "$(dirname "$0")/lib.sh"
# The scene's wandering figures could walk in front of the places this test clicks.
no_wanderers

# Clicks the object under (x, y), right-clicks it and checks that the window in region $3 came up
# (its light client area covering the 3D view); prints the screenshot. Left Ctrl is held by the
# caller, so that the mouse does not turn the camera.
open_properties() {
    local plain shown
    xdotool mousemove --window "$window" $1 $2
    sleep 1
    plain=$(print_screen)
    xdotool click 1
    sleep 1
    xdotool click 3
    sleep 1
    shown=$(print_screen)
    above "$(brightness "$shown" "$3")" "$(awk -v b="$(brightness "$plain" "$3")" 'BEGIN { print b + 0.2 }')" ||
        fail "a right click on the selected $4 opened no window (see $shown)"
    echo "$shown"
}
# Clicks at each (x, y) in turn, waiting a second after each.
click_each() { while [ $# -ge 2 ]; do xdotool mousemove --window "$window" $1 $2 click 1; sleep 1; shift 2; done; }
# Mean red minus mean green of a region: above 0 where the house's roof tiles are.
reddish() { convert "$1" -crop "$2" +repage -format '%[fx:mean.r - mean.g]' info:; }

open_editor
xdotool mousemove --window "$window" 600 600
sleep 1
start=$(print_screen)
cp "$start" "$ARTIFACTS/windows-start.jpg"
roof=200x150+350+400
above "$(reddish "$start" "$roof")" 0.05 || fail "no house roof at the start view's $roof (see $ARTIFACTS/windows-start.jpg)"

# The object window on the default world: in "Edit objects" the house in front of the start is
# selected with a click and its window opened with a right click (Left Ctrl held so the mouse
# does not turn the camera); a typed size of 2 makes it grow; Delete removes it; the saved scene
# then lacks it, also after starting again.
window_w3=284x306+732+66
house="450 450"; edit_objects="330 13"
size_edit="869 285"; set_size="960 285"; delete_button="957 348"
terrain_tab="46 77"; save_button="149 241"
houses_before=$(grep -c 'house.mesh' "$WORLD/Media/scene.xml")
xdotool keydown Control_L
xdotool mousemove --window "$window" $edit_objects click 1
sleep 1
shown=$(open_properties $house "$window_w3" house) || exit 1
xdotool keyup Control_L
cp "$shown" "$ARTIFACTS/windows-object.jpg"
# Its first line shows the name: text there, where the window's plain background was.
name_row=262x20+743+99
above "$(contrast "$shown" "$name_row")" 0.1 || fail "the object window shows no name (see $ARTIFACTS/windows-object.jpg)"

xdotool mousemove --window "$window" $size_edit click 1
sleep 0.3
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace 2
xdotool mousemove --window "$window" $set_size click 1
sleep 1
grown=$(print_screen)
cp "$grown" "$ARTIFACTS/windows-object-grown.jpg"
scene_view=420x300+300+380
[ "$(changed "$shown" "$grown" "$scene_view" 5%)" -gt 20000 ] || fail "Set size 2 did not make the house grow (see $ARTIFACTS/windows-object-grown.jpg)"
# The size bar scales down from the typed size: its thumb dragged from the end to the middle
# brings the house back to about its first size.
xdotool mousemove --window "$window" 978 255 mousedown 1
sleep 0.5
xdotool mousemove --window "$window" 930 255; sleep 0.3
xdotool mousemove --window "$window" 874 255; sleep 0.5
xdotool mouseup 1
sleep 1
halved=$(print_screen)
cp "$halved" "$ARTIFACTS/windows-object-bar.jpg"
[ "$(changed "$grown" "$halved" "$scene_view" 5%)" -gt 20000 ] || fail "the size bar did not scale the house (see $ARTIFACTS/windows-object-bar.jpg)"
[ "$(changed "$shown" "$halved" "$scene_view" 5%)" -lt "$(changed "$shown" "$grown" "$scene_view" 5%)" ] ||
    fail "the size bar at its middle did not bring the house nearer its first size"
grown=$halved

xdotool mousemove --window "$window" $delete_button click 1
sleep 1
deleted=$(print_screen)
cp "$deleted" "$ARTIFACTS/windows-object-deleted.jpg"
[ "$(changed "$grown" "$deleted" "$scene_view" 5%)" -gt 20000 ] || fail "Delete left the house in view (see $ARTIFACTS/windows-object-deleted.jpg)"
above "$(brightness "$grown" "$window_w3")" "$(awk -v b="$(brightness "$deleted" "$window_w3")" 'BEGIN { print b + 0.2 }')" ||
    fail "Delete left the object window open"

saved=$(saves_logged)
click_each $terrain_tab $save_button
wait_saved "$saved"
houses_after=$(grep -c 'house.mesh' "$WORLD/Media/scene.xml")
[ "$houses_after" -eq $((houses_before - 1)) ] || fail "the saved scene has $houses_after houses, not $((houses_before - 1))"

# The first Escape closes the save's message; with nothing open the second one quits.
xdotool key Escape
sleep 2
kill -0 "$EDITOR_PID" 2>/dev/null || fail "Escape quit while the save's message was open"
xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"

# Started again on the same working folder, the house stays gone.
open_editor
xdotool mousemove --window "$window" 600 600
sleep 1
again=$(print_screen)
cp "$again" "$ARTIFACTS/windows-restart.jpg"
above 0.02 "$(reddish "$again" "$roof")" || fail "the deleted house is back after a restart (see $ARTIFACTS/windows-restart.jpg)"
[ "$(grep -c 'house.mesh' "$WORLD/Media/scene.xml")" -eq "$houses_after" ] || fail "the restart changed the scene file"

# The light window: in "Edit objects" a click on open ground puts the 3D pointer there, the lamp
# post of the second object set is inserted at it, a click on its post selects the group and a
# right click opens the light window; a range of 1500 and linear and quadratic factors typed and
# set are saved as typed.
window_w4=284x278+732+382
open_ground="800 640"; post="800 615"
object_sets="150 127"; other_objects="100 165"; insert_button="150 339"
range_edit="892 511"; range_set="969 511"; linear_edit="931 543"; quadratic_edit="931 573"
# Clicks into an edit box at (x, y), clears it and types the text.
type_into() {
    xdotool mousemove --window "$window" $1 $2 click 1
    sleep 0.3
    xdotool key End $(printf 'BackSpace %.0s' $(seq 16))
    xdotool type --delay 50 "$3"
    sleep 0.3
}
xdotool keydown Control_L
click_each $edit_objects $open_ground $object_sets $other_objects 64 "$(template_y OtherObjects LampPost.oxml)" $insert_button
shown=$(open_properties $post "$window_w4" "lamp post") || exit 1
xdotool keyup Control_L
cp "$shown" "$ARTIFACTS/windows-light.jpg"

type_into $range_edit 1500
type_into $linear_edit 0.003
type_into $quadratic_edit 0.00003
saved=$(saves_logged)
click_each $range_set $terrain_tab $save_button
wait_saved "$saved"
grep -A5 '<light name="LampPost_Point"' "$WORLD/Media/scene.xml" |
    grep -q '<lightAttenuation range="1500" constant="1" linear="0.003000000" quadratic="0.000030000" />' ||
    fail "the typed range was not saved: $(grep -A5 '<light name="LampPost_Point"' "$WORLD/Media/scene.xml")"
# "OK" of the save's message, the light window's "Close", then back to walk mode (the camera
# behind the player again).
saved_ok="512 579"; light_close="964 636"; walk_item="31 13"
xdotool keydown Control_L
click_each $saved_ok $light_close $walk_item
xdotool keyup Control_L
xdotool mousemove --window "$window" 600 600
sleep 1

# The colour panel.
view=680x280+320+400       # the 3D view below the colour panel, right of the tool window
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
# OK applies the colour and closes the panel.
xdotool mousemove --window "$window" $ok_button click 1
sleep 1
xdotool mousemove --window "$window" 600 600
sleep 1
after=$(print_screen)
cp "$after" "$ARTIFACTS/windows-ambient-after.jpg"

dark=$(brightness "$before" "$view")
bright=$(brightness "$after" "$view")
# The sun and the lamps light the view too, so a white ambient adds less than it would alone.
above "$bright" "$(awk -v d="$dark" 'BEGIN { print d + 0.06 }')" ||
    fail "the view did not brighten with a white ambient light: $dark -> $bright (see $ARTIFACTS/windows-ambient-*.jpg)"
# OK closed the panel: its place shows the 3D view again.
above "$(brightness "$opened" "$panel")" "$(brightness "$after" "$panel")" || fail "OK left the colour panel open"

# Black typed over the white, then Cancel: the white stays, the panel closes.
xdotool mousemove --window "$window" $ambient_item click 1
sleep 2
for edit in "$edit_red" "$edit_green" "$edit_blue"; do
    xdotool mousemove --window "$window" $edit click 1
    sleep 0.3
    xdotool key 0
    sleep 0.3
done
xdotool mousemove --window "$window" $cancel_button click 1
sleep 1
xdotool mousemove --window "$window" 600 600
sleep 1
cancelled=$(print_screen)
cp "$cancelled" "$ARTIFACTS/windows-ambient-cancelled.jpg"
above "$(brightness "$cancelled" "$view")" "$(awk -v b="$bright" 'BEGIN { print b - 0.02 }')" ||
    fail "Cancel did not keep the colour from before the panel opened (see $ARTIFACTS/windows-ambient-cancelled.jpg)"
above "$(brightness "$opened" "$panel")" "$(brightness "$cancelled" "$panel")" || fail "Cancel left the colour panel open"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
