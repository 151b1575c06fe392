#!/usr/bin/env bash
# A world of its own size as a user makes one: `worldtool new` from a 1025 x 1025 raw heightmap
# (sample for sample), the editor opened on it, the camera turned and flown to the far corner, one
# height stroke there and "Save map and scene": the saved mapa.bin has 1025 x 1025 samples
# (2,101,250 bytes) and differs from the imported samples only around the stroke.
source "$(dirname "$0")/lib.sh"

perl -e 'for $y (0..1024) { print pack("s<*", map { int(150 * sin($_ / 40) + 120 * cos($y / 57)) } 0..1024) }' > "$WORLD/dem.raw"
rm -rf "$WORLD/Media"
"$BUILD_DIR/worldtool" new "$WORLD" --from "$WORLD/dem.raw" --size 1025x1025 --format s16le --range -32768 32767 ||
    fail "worldtool new refused the raw heightmap"
cmp -s "$WORLD/dem.raw" "$WORLD/Media/mapa.bin" || fail "worldtool new did not take the file sample for sample"

at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.6}"; }
# Turns the camera by dragging with the right button over the view from (x1, y1) to (x2, y2),
# 0.15 degrees a pixel; without a button the pointer only points.
turn() {
    at "$1" "$2"; xdotool mousedown 3; sleep 0.3
    at "$3" "$4"; xdotool mouseup 3; sleep 0.3
}
drag_bar() {
    at "$1" "$3"; xdotool mousedown 1; sleep 0.5
    at "$2" "$3"; xdotool mouseup 1; sleep 0.5
}
hold() { xdotool keydown Shift_L "$1"; sleep "$2"; xdotool keyup "$1" Shift_L; sleep 0.5; }

brush_at_zero
open_editor
at 150 330
at 115 13; xdotool click 1; sleep 1          # "Edit heights"
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"
drag_bar 46 106 125                            # size about 8
drag_bar 150 290 173                           # strength up
# The camera starts 1200 east of the player, looking west 30 degrees down: half a turn to look
# east (two jumps), level, then flown east and south at twenty times the speed to about
# (9000, 700, 9500), then tilted 45 degrees down to look at the ground near the far corner
# (10240, 10240).
turn 60 600 1010 600
turn 60 600 307 600
turn 500 600 500 400
hold w 2.6
hold d 3.0
turn 500 300 500 600
shot "$window" world-size-corner >/dev/null
xdotool click 1; sleep 1                      # the stroke where the pointer stands
save_world
grep -q "World: saved" "$WORLD/Ogre.log" || fail "the save failed: $(grep 'Save failed' "$WORLD/Ogre.log")"
[ "$(stat -c %s "$WORLD/Media/mapa.bin")" -eq 2101250 ] || fail "the saved heightmap is $(stat -c %s "$WORLD/Media/mapa.bin") bytes"
# Where the saved samples differ from the imported ones: only in a patch near the far corner.
changed=$(cmp -l "$WORLD/dem.raw" "$WORLD/Media/mapa.bin" | awk '{ s = int(($1 - 1) / 2); print s % 1025, int(s / 1025) }' |
    sort -u | awk 'NR == 1 { x0 = x1 = $1; y0 = y1 = $2 } { if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2; n++ }
        END { print n + 0, x0, x1, y0, y1 }')
read -r count x0 x1 y0 y1 <<< "$changed"
[ "$count" -gt 0 ] || fail "the stroke changed no sample"
[ "$x0" -ge 800 ] && [ "$y0" -ge 800 ] || fail "the changed samples reach ($x0, $y0): not only near the far corner"
[ $((x1 - x0)) -le 20 ] && [ $((y1 - y0)) -le 20 ] || fail "the changed samples span $x0..$x1 x $y0..$y1: more than one stroke"
echo "changed $count samples in columns $x0..$x1, rows $y0..$y1"
escape_to_quit
wait_exit 30
echo "PASS"
