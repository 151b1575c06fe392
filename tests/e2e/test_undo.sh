#!/usr/bin/env bash
# Undo and redo as a user works them: three height strokes, Ctrl+Z twice shows the ground as it
# was after the first stroke, Ctrl+Shift+Z once as after the second, and saving then writes a
# Media/mapa.bin identical to the one saved right after the second stroke.
source "$(dirname "$0")/lib.sh"

A="600 450"; B="820 620"; C="420 560"   # three points on the ground of the start view
REST="150 330"                          # the pointer rests over the tool window for screenshots
around_a=160x140+520+380
around_b=160x140+740+550
around_c=160x140+340+490
# The strokes are judged by pictures of bare ground (no houses in the view, no wandering figures).
bare_ground

# Pointer moves over the 3D view are made with Left Ctrl held, so the camera keeps still.
ctrl_move() { xdotool keydown Control_L; sleep 0.3; xdotool mousemove --window "$window" "$1" "$2"; sleep 0.7; }
drag() {
    xdotool mousemove --window "$window" "$1" "$3"; sleep 0.7
    xdotool mousedown 1; sleep 0.7
    xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) "$3"; sleep 0.7
    xdotool mousemove --window "$window" "$2" "$3"; sleep 0.7
    xdotool mouseup 1; sleep 0.7
}
stroke() { ctrl_move "$1" "$2"; xdotool click 1; sleep 1.5; }
snap() { ctrl_move $REST; sleep 1; import -window "$window" "$ARTIFACTS/undo-$1.png" || fail "no screenshot"; echo "$ARTIFACTS/undo-$1.png"; }
# Centre of a widget of main.layout given as "window/child": window position + client offset
# (1, 25) + child position + half its size.
centre_of() {
    awk -v win="$1" -v child="$2" '
        /name="/ { match($0, /position="[^"]*"/); split(substr($0, RSTART + 10, RLENGTH - 11), p, " ");
                   match($0, /name="[^"]*"/); n = substr($0, RSTART + 6, RLENGTH - 7);
                   if (n == win) { wx = p[1]; wy = p[2] } if (n == child) { cx = p[1] + p[3] / 2; cy = p[2] + p[4] / 2 } }
        END { print int(wx + 1 + cx), int(wy + 25 + cy) }' "$SOURCE_DIR/media/gui/main.layout"
}
save() {
    ctrl_move 150 241; xdotool click 1; sleep 2
    ctrl_move $(centre_of w2 w2/zamknij); xdotool click 1; sleep 1
}

brush_at_zero
open_editor
xdotool mousemove --window "$window" $REST
sleep 1

# Edit heights, a brush of about 8 samples at the strongest raise.
xdotool mousemove --window "$window" 115 13 click 1
sleep 1
xdotool keydown Control_L
drag 46 106 125
drag 150 290 173
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"

stroke $A; first=$(snap first)
stroke $B; second=$(snap second)
save
cp "$WORLD/Media/mapa.bin" "$WORLD/after-two.bin"
stroke $C; third=$(snap third)

xdotool key z; sleep 1.5
xdotool key z; sleep 1.5
undone=$(snap undone)
xdotool keydown Shift_L key z keyup Shift_L; sleep 1.5
redone=$(snap redone)
save
xdotool keyup Control_L

# Undo: as after the first stroke, clearly unlike after the third around B and C.
for region in $around_a $around_b $around_c; do
    d=$(changed "$first" "$undone" "$region" 1%)
    [ "$d" -lt 150 ] || fail "after two undos the picture differs from the one after the first stroke in $region ($d pixels)"
done
[ "$(changed "$third" "$undone" "$around_b" 1%)" -gt 500 ] || fail "undo did not take back the second stroke"
[ "$(changed "$third" "$undone" "$around_c" 1%)" -gt 500 ] || fail "undo did not take back the third stroke"
# Redo: as after the second stroke.
for region in $around_a $around_b $around_c; do
    d=$(changed "$second" "$redone" "$region" 1%)
    [ "$d" -lt 150 ] || fail "after the redo the picture differs from the one after the second stroke in $region ($d pixels)"
done
grep -q "^Undo: height stroke$" "$WORLD/stdout.txt" || fail "undo printed no line naming the action"
grep -q "^Redo: height stroke$" "$WORLD/stdout.txt" || fail "redo printed no line naming the action"

cmp -s "$WORLD/after-two.bin" "$WORLD/Media/mapa.bin" ||
    fail "the saved Media/mapa.bin is not the map with exactly the first two strokes"
cmp -s "$WORLD/after-two.bin" "$BUILD_DIR/media/seed/mapa.bin" && fail "the strokes did not reach Media/mapa.bin"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
