#!/usr/bin/env bash
# Adding and removing ground layers as a user does: "Add layer" on the Texture sheet gives a
# fourth layer, a click paints it, "Save map and scene" writes four layers into Media/layers.cfg
# and layer 4 into the layer image's alpha; "Remove layer" asks first ("Cancel" keeps it,
# "Remove" removes it), after which the save writes three layers and an image without alpha again;
# Ctrl+Z brings the layer and its painting back.
source "$(dirname "$0")/lib.sh"
bare_ground

at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.6}"; }
paint_texture="223 13"; add_layer="129 105"; remove_layer="229 105"
question_remove="446 451"; question_cancel="578 451"
layers() { grep -c '^layer = ' "$WORLD/Media/layers.cfg" 2>/dev/null || echo 0; }
# The PNG colour type of the layer image: 2 RGB, 6 RGBA.
colour_type() { od -An -tu1 -j25 -N1 "$WORLD/Media/terrain.png" | tr -d ' '; }
click_ground() { at 600 650; xdotool click 1; sleep 1; }

open_editor
at $paint_texture; xdotool click 1; sleep 1
grep -q "^Edit texture $" "$WORLD/stdout.txt" || fail "texture painting was not chosen"
[ "$(colour_type)" = 2 ] || fail "the default layer image is not RGB"

at $add_layer; xdotool click 1; sleep 1
click_ground
save_world
[ "$(layers)" = 4 ] || fail "after Add layer the save wrote $(layers) layers: $(cat "$WORLD/Media/layers.cfg" 2>/dev/null)"
[ "$(colour_type)" = 6 ] || fail "layer 4's painting is not in the layer image's alpha (colour type $(colour_type))"

# Remove layer: Cancel keeps it.
at $paint_texture; xdotool click 1; sleep 1
at $remove_layer; xdotool click 1; sleep 1
question=$(print_screen); cp "$question" "$ARTIFACTS/layer-count-question.jpg"
at $question_cancel; xdotool click 1; sleep 1
save_world
[ "$(layers)" = 4 ] || fail "Cancel removed the layer: $(layers) layers saved"

# Remove: three layers, no weight left in the alpha.
at $paint_texture; xdotool click 1; sleep 1
at $remove_layer; xdotool click 1; sleep 1
at $question_remove; xdotool click 1; sleep 1
save_world
[ "$(layers)" = 3 ] || fail "Remove left $(layers) layers (see $ARTIFACTS/layer-count-question.jpg)"
[ "$(colour_type)" = 2 ] || fail "after removing layer 4 the layer image kept an alpha channel"

# Undo brings the layer and its painting back.
at 600 650; xdotool key ctrl+z; sleep 1
save_world
[ "$(layers)" = 4 ] || fail "Ctrl+Z did not bring the layer back: $(layers) layers saved"
[ "$(colour_type)" = 6 ] || fail "Ctrl+Z did not bring layer 4's painting back"

escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
