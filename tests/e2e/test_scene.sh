#!/usr/bin/env bash
# The scene file as a user meets it: the default world opens lit, with its settlement and its
# wandering figures; in "Edit objects" a template is inserted at the 3D pointer and saved; the
# next start on the same working folder brings the object back, and Media/scene.xml holds it.
source "$(dirname "$0")/lib.sh"

view=700x560+300+80   # the 3D view right of the tool window, between the labels
# Clicks at (x, y) of the render window with Left Ctrl held, so that the pointer's way there does
# not turn the camera in the edit modes.
click_still() {
    xdotool keydown Control_L
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.5
    xdotool click 1
    sleep 0.5
    xdotool keyup Control_L
    sleep 1
}
# Height of the heightmap sample under world point (x, z), from Media/mapa.bin.
ground_height() {
    local col=$(( $1 / 20 + 500 )) row=$(( $2 / 20 + 500 ))
    od -An -t d2 -j $(( (row * 1000 + col) * 2 )) -N 2 "$WORLD/Media/mapa.bin" | tr -d ' '
}
# Takes a screenshot (kept as $1.jpg) and fails with $2 unless the 3D view is lit.
expect_lit() {
    local shot lit
    shot=$(print_screen)
    cp "$shot" "$ARTIFACTS/$1.jpg"
    lit=$(brightness "$shot" "$view")
    above "$lit" 0.12 || fail "$2 (mean brightness $lit of the 3D view)"
}
loader_errors() { grep -c "\[DotSceneLoader\] Error" "$WORLD/Ogre.log"; }

open_editor 120 0.5
xdotool mousemove --window "$window" 600 450

# The wandering figures move while nothing else does (the player stands, the camera is still).
# A figure is moved as it is drawn, so one that walks out of the view stands until it is seen
# again: the view is watched from the first frames on, for a few seconds.
first=$(shot "$window" scene-first)
moved=0
for i in $(seq 12); do
    sleep 0.4
    later=$(shot "$window" scene-later)
    moved=$(changed "$first" "$later" "$view" 3%)
    [ "$moved" -gt 150 ] && break
done
[ "$moved" -gt 150 ] || fail "nothing moved in the view in 5 seconds ($moved pixels): no wandering figures"

# The default world: the scene file was read whole, and its lights light the ground.
grep -q "\[DotSceneLoader\] Parsing dotScene file with version 1.0" "$WORLD/Ogre.log" ||
    fail "the scene file was not read"
[ "$(loader_errors)" -eq 0 ] || fail "loading the default scene logged errors: $(grep DotSceneLoader "$WORLD/Ogre.log")"
expect_lit scene-start "the world opens dark"

# "Edit objects", a click on open ground puts the 3D pointer there, then House.oxml and "Insert".
xdotool mousemove --window "$window" 331 13 click 1
sleep 1
grep -q "^Edit objects $" "$WORLD/stdout.txt" || fail "the object mode was not chosen"
click_still 650 690
click_still 64 "$(template_y Objects House.oxml)"
click_still 150 339     # "Insert at pointer"
print_screen >/dev/null
cp "$(ls -t "$WORLD"/screenshot*.jpg | head -1)" "$ARTIFACTS/scene-inserted.jpg"

# "Save map and scene" on the first sheet of the tool window.
before=$(stat -c %Y "$WORLD/Media/scene.xml")
sleep 1
click_still 46 77
click_still 149 241
for _ in $(seq 50); do [ "$(stat -c %Y "$WORLD/Media/scene.xml")" != "$before" ] && break; sleep 0.2; done
[ "$(stat -c %Y "$WORLD/Media/scene.xml")" != "$before" ] || fail "saving did not write Media/scene.xml"
grep -q "Save failed" "$WORLD/Ogre.log" && fail "the save reported a failure: $(grep 'Save failed' "$WORLD/Ogre.log")"
cp "$WORLD/Media/scene.xml" "$ARTIFACTS/scene-saved.xml"

# The inserted group stands on the ground where the pointer was: whole coordinates, its height
# that of the ground there.
line=$(grep -n '<node name="House"' "$WORLD/Media/scene.xml" | head -1 | cut -d: -f1)
[ -n "$line" ] || fail "Media/scene.xml holds no inserted House"
position=$(sed -n "$((line + 1))p" "$WORLD/Media/scene.xml")
x=$(echo "$position" | sed -n 's/.*x="\([-0-9]*\)".*/\1/p')
y=$(echo "$position" | sed -n 's/.*y="\([-0-9]*\)".*/\1/p')
z=$(echo "$position" | sed -n 's/.*z="\([-0-9]*\)".*/\1/p')
[ -n "$x" ] && [ -n "$y" ] && [ -n "$z" ] || fail "the House is not on whole coordinates: $position"
ground=$(ground_height "$x" "$z")
[ $(( y - ground )) -le 25 ] && [ $(( ground - y )) -le 25 ] ||
    fail "the House stands at height $y, the ground at ($x, $z) is at $ground"
grep -q 'name="House_Building" meshFile="house.mesh"' "$WORLD/Media/scene.xml" || fail "the House's entity was not saved"
grep -q 'name="Wanderer_1"' "$WORLD/Media/scene.xml" || fail "the default scene's objects were not saved"
grep -q '<skyDome material="World/Sky"' "$WORLD/Media/scene.xml" || fail "the sky was not saved"
grep -q '<light name="Sun"' "$WORLD/Media/scene.xml" || fail "the sun was not saved"
grep -q 'name="Kafle"\|name="ninia1"\|SphereNode' "$WORLD/Media/scene.xml" && fail "the terrain's subtree was saved"

escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"

# Start again on the same working folder: the House is loaded back, and a new save keeps it in place.
open_editor
[ "$(loader_errors)" -eq 0 ] || fail "loading the saved scene logged errors: $(grep DotSceneLoader "$WORLD/Ogre.log")"
xdotool mousemove --window "$window" 600 450
sleep 1
expect_lit scene-again "the saved world opens dark"
xdotool mousemove --window "$window" 331 13 click 1
sleep 1
before=$(stat -c %Y "$WORLD/Media/scene.xml")
sleep 1
click_still 46 77
click_still 149 241
for _ in $(seq 50); do [ "$(stat -c %Y "$WORLD/Media/scene.xml")" != "$before" ] && break; sleep 0.2; done
grep -q "<node name=\"House\"" "$WORLD/Media/scene.xml" || fail "the House did not come back on the next start"
grep -A1 '<node name="House"' "$WORLD/Media/scene.xml" | grep -q "x=\"$x\" y=\"$y\" z=\"$z\"" ||
    fail "the House moved between the runs"
escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the second run with status $EXIT_STATUS"
echo "PASS"
