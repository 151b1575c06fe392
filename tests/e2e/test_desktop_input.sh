#!/usr/bin/env bash
# The editor as one window of a desktop: while it runs another program can grab the pointer and
# the keyboard; the pointer, put anywhere by absolute moves (out to the screen's corner and
# straight onto a button), clicks exactly where it is, also after the window was moved; the
# brush size set on the Terrain sheet shows on the Texture sheet too.
source "$(dirname "$0")/lib.sh"
XGRAB=$BUILD_DIR/tests/xgrab

open_editor

out=$("$XGRAB") || fail "another program could not grab the pointer and keyboard ($out)"

# Window coordinates of the mode buttons and of the tool window's Terrain size bar and labels.
HEIGHTS_BUTTON="115 13"
TEXTURE_BUTTON="223 13"
# Top-left of the Terrain sheet's size label in the window.
SIZE_LABEL_AT="22 95"
size_label() { echo "120x18+$(( $1 + 4 ))+$(( $2 + $3 ))"; }

# A screen point of the window: the window's place on the screen plus window coordinates.
window_origin() { xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'; }

# Out to the screen's far corner, then one absolute move straight onto the button, and a click.
click_after_jump() {
    local ox oy
    read -r ox oy < <(window_origin)
    xdotool mousemove 1279 1023; sleep 0.7
    xdotool mousemove $(( ox + $1 )) $(( oy + $2 )); sleep 0.7
    xdotool click 1; sleep 1.5
}

# Green is the chosen mode's colour: the button's face at (x, y) is mostly green.
is_green() {
    local file
    file=$(shot "$window" "desktop-green-$3")
    convert "$file" -crop 40x8+$(( $1 - 20 ))+$(( $2 - 4 )) +repage -scale 1x1! -format '%[fx:u.g - max(u.r, u.b)]' info: |
        awk '{ exit !($1 > 0.15) }'
}

click_after_jump $HEIGHTS_BUTTON
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "the click after the jump did not choose \"Edit heights\""
is_green $HEIGHTS_BUTTON heights || fail "\"Edit heights\" did not turn green"

# The window moved elsewhere on the screen: the same for "Paint texture".
xdotool windowmove --sync "$window" 150 120 2>/dev/null || xdotool windowmove "$window" 150 120
sleep 1.5
read -r ox oy < <(window_origin)
[ "$ox" -eq 150 ] && [ "$oy" -eq 120 ] || fail "the window did not move (it is at $ox,$oy)"
click_after_jump $TEXTURE_BUTTON
grep -q "^Edit texture $" "$WORLD/stdout.txt" || fail "the click after moving the window did not choose \"Paint texture\""
is_green $TEXTURE_BUTTON texture || fail "\"Paint texture\" did not turn green"

# Back on the Terrain sheet, the size bar dragged to the right: both sheets' labels read the same.
click_after_jump $HEIGHTS_BUTTON
terrain_default=$(shot "$window" desktop-terrain-default)
xdotool mousemove --window "$window" 46 125; sleep 0.7
xdotool mousedown 1; sleep 0.7
xdotool mousemove --window "$window" 120 125; sleep 0.7
xdotool mousemove --window "$window" 200 125; sleep 0.7
xdotool mouseup 1; sleep 0.7
xdotool mousemove --window "$window" 600 700; sleep 1
terrain=$(shot "$window" desktop-terrain)
click_after_jump $TEXTURE_BUTTON
xdotool mousemove --window "$window" 600 700; sleep 1
texture=$(shot "$window" desktop-texture)

# The tool window's sheets start at the Terrain size label; the Texture one is 54 pixels lower.
read -r lx ly < <(echo "$SIZE_LABEL_AT")
[ "$(changed "$terrain_default" "$terrain" "$(size_label "$lx" "$ly" 0)")" -gt 20 ] ||
    fail "the Terrain sheet's size label did not change with its bar"
convert "$terrain" -crop "$(size_label "$lx" "$ly" 0)" +repage "$WORLD/label-terrain.png"
convert "$texture" -crop "$(size_label "$lx" "$ly" 54)" +repage "$WORLD/label-texture.png"
diff_px=$(compare -metric AE -fuzz 10% "$WORLD/label-terrain.png" "$WORLD/label-texture.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1)
[ "$diff_px" -lt 10 ] || fail "the Texture sheet's size label differs from the Terrain sheet's ($diff_px pixels)"

out=$("$XGRAB") || fail "at the end another program could not grab the pointer and keyboard ($out)"
xdotool mousemove --window "$window" 600 700 key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
