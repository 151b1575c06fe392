#!/usr/bin/env bash
# A ground texture of the user's own: a checkerboard image put into Media/textures/ is chosen for
# layer 3 (the grass that covers the start view) on the Texture sheet with a tiling of 20; the
# ground in view turns into the checkerboard; "Save map and scene" writes Media/layers.cfg; the
# next start draws the checkerboard again.
source "$(dirname "$0")/lib.sh"
bare_ground
mkdir -p "$WORLD/Media/textures"
perl -e 'print "P6\n64 64\n255\n"; for $y (0..63) { for $x (0..63) { print((int($x / 8) + int($y / 8)) % 2 ? "\xff\xff\xff" : "\0\0\0") } }' \
    > "$WORLD/Media/textures/checker.ppm"

at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.6}"; }
paint_texture="223 13"; layer_combo="150 128"; third_layer="150 186"
checker_item="80 280"; tiling_field="109 344"; use_button="215 344"
terrain_tab="46 77"; save_button="149 241"
view=600x400+350+300   # ground right of and below the tool window
contrast() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:; }

open_editor
at $paint_texture; xdotool click 1; sleep 1
grep -q "^Edit texture $" "$WORLD/stdout.txt" || fail "texture painting was not chosen"
before=$(print_screen)
# Layer 3 in the list, the checkerboard among the images, tiling 20, "Use for layer".
at $layer_combo; xdotool click 1; sleep 1
at $third_layer; xdotool click 1; sleep 1
at $checker_item; xdotool click 1; sleep 0.5
at $tiling_field; xdotool click 1; sleep 0.3
xdotool key ctrl+a BackSpace 2 0; sleep 0.3
at $use_button; xdotool click 1; sleep 2
at 600 650 1
chosen=$(print_screen)
cp "$before" "$ARTIFACTS/ground-layers-before.jpg"; cp "$chosen" "$ARTIFACTS/ground-layers-chosen.jpg"
c_before=$(contrast "$before" "$view"); c_chosen=$(contrast "$chosen" "$view")
above "$c_chosen" "$(awk -v c="$c_before" 'BEGIN { print c + 0.1 }')" ||
    fail "the checkerboard does not show on the ground: contrast $c_before -> $c_chosen (see $ARTIFACTS/ground-layers-*.jpg)"

# Saved with the world, and drawn again at the next start.
saved=$(saves_logged)
at $terrain_tab; xdotool click 1; sleep 0.5
at $save_button; xdotool click 1
wait_saved "$saved"
grep -q '^layer = textures/checker.ppm 20$' "$WORLD/Media/layers.cfg" ||
    fail "Media/layers.cfg does not name the checkerboard: $(cat "$WORLD/Media/layers.cfg" 2>/dev/null)"
escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"

open_editor
at $paint_texture; xdotool click 1; sleep 1
at 600 650 1
again=$(print_screen)
cp "$again" "$ARTIFACTS/ground-layers-again.jpg"
above "$(contrast "$again" "$view")" "$(awk -v c="$c_before" 'BEGIN { print c + 0.1 }')" ||
    fail "the next start does not draw the checkerboard (see $ARTIFACTS/ground-layers-again.jpg)"
escape_to_quit
wait_exit 30
echo "PASS"
