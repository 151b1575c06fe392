#!/usr/bin/env bash
# Sculpting as a user works it: "Edit heights", a brush of about 8 samples at full strength,
# "Smooth" from the tool list, the camera turned towards the mesa, one drag with the left button
# held from the mesa's top across its west cliff onto the ground beyond, "Save map and scene". The
# saved Media/mapa.bin differs from the default only in a band along the dragged path (the camera
# did not turn during the drag: the path is one straight line of the map), the cliff top came down
# and its foot went up; Ctrl+Z then takes the whole drag back: saved again, the file is the default
# one byte for byte.
source "$(dirname "$0")/lib.sh"

DEFAULT_MAP="$WORLD/default-mapa.bin"
cp "$WORLD/Media/mapa.bin" "$DEFAULT_MAP"
bare_ground

# Without a button held the pointer only points: the camera turns only with the right-button
# drags below.
drag_bar() {
    xdotool mousemove --window "$window" "$1" "$3"; sleep 0.7
    xdotool mousedown 1; sleep 0.7
    xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) "$3"; sleep 0.7
    xdotool mousemove --window "$window" "$2" "$3"; sleep 0.7
    xdotool mouseup 1; sleep 0.7
}
at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-1}"; }
save() {
    at 150 241; xdotool click 1; sleep 2
    at 512 579; xdotool click 1; sleep 1   # "OK" of the notice
}
REST="150 330"

brush_at_zero
open_editor
at $REST

# Edit heights; size about 8, strength +50; the "Smooth" row of the tool list.
at 115 13
xdotool click 1
sleep 1
drag_bar 46 106 125
drag_bar 150 290 173
at 100 292
xdotool click 1
sleep 1
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"
grep -q "^Height tool: Smooth$" "$WORLD/stdout.txt" || fail "the Smooth tool was not chosen"

# The camera stands at world (1300, 747, 350) (heightmap sample 565, 517.5; the figure stands 47 up), looking west and
# 30.26 degrees down at the start. The mouse turns it 0.15 degrees a pixel: 473 pixels right and
# 68 up make it look 71 degrees north of west and 20 degrees down, along a line of the map that
# climbs the mesa's south slope, crosses its top and leaves it over the sheer west face 20 degrees
# north of due west. Each turn is one drag with the right button over the view: (400, 400) to
# (651, 277), then (400, 400) to (622, 455); the pointer then goes to (512, 420), where the drag
# starts, on the mesa's top.
at 400 400; xdotool mousedown 3; sleep 0.3; at 651 277; xdotool mouseup 3; sleep 0.3
at 400 400; xdotool mousedown 3; sleep 0.3; at 622 455; xdotool mouseup 3; sleep 0.3
at 512 420 1.5
import -window "$window" "$ARTIFACTS/sculpt-before.png" 2>/dev/null

# The drag straight up the screen's middle column, over the cliff edge onto the ground beyond. That
# column is a straight line of the map through the camera's place, as long as the camera keeps still.
xdotool mousedown 1; sleep 0.7
for y in 405 390 375 360 345 330 315 300; do
    at 512 $y 0.4
done
sleep 0.5
xdotool mouseup 1; sleep 1
import -window "$window" "$ARTIFACTS/sculpt-after.png" 2>/dev/null

save
cp "$WORLD/Media/mapa.bin" "$WORLD/after-drag.bin"
od -An -v -t d2 -w2 "$DEFAULT_MAP" >"$WORLD/heights-before.txt"
od -An -v -t d2 -w2 "$WORLD/after-drag.bin" >"$WORLD/heights-after.txt"
# The changed samples: a band at most 10 samples from the line of the map through the camera's
# place (sample 565, 517.5) and their middle, over 20 samples long, on the mesa's top (heights
# above 300 before) and below its cliff (heights under 200 before); the top came down, the foot up.
paste "$WORLD/heights-before.txt" "$WORLD/heights-after.txt" | awk '
    BEGIN { n = 0; down = 0; up = 0; high = -100000; low = 100000 }
    $1 != $2 { i = NR - 1; x[n] = i % 1000; y[n] = int(i / 1000); sx += x[n]; sy += y[n]; n++
               if ($1 > high) high = $1; if ($1 < low) low = $1
               if ($1 - $2 > down) down = $1 - $2; if ($2 - $1 > up) up = $2 - $1 }
    END {
        if (n < 50) { print "only " n " samples changed"; exit 1 }
        dx = sx / n - 565; dy = sy / n - 517.5; len = sqrt(dx * dx + dy * dy); dx /= len; dy /= len
        a = 1e9; b = -1e9
        for (k = 0; k < n; k++) {
            px = x[k] - 565; py = y[k] - 517.5; off = px * dy - py * dx; along = px * dx + py * dy
            if (off > 10 || off < -10) { print "sample " x[k] "," y[k] " lies " off " samples off the path"; exit 1 }
            if (along < a) a = along; if (along > b) b = along
        }
        if (b - a < 20) { print "the band is only " b - a " samples long"; exit 1 }
        if (high < 300 || low > 200) { print "the band does not reach from the top (" high ") below the cliff (" low ")"; exit 1 }
        if (down < 30 || up < 30) { print "the cliff was not smoothed (down " down ", up " up ")"; exit 1 }
        print n " samples changed along " b - a " samples; heights before " low ".." high "; down " down ", up " up
    }' || fail "Media/mapa.bin is not the default map with one smoothing drag across the cliff"

# One Ctrl+Z takes the whole drag back.
at $REST
import -window "$window" "$ARTIFACTS/sculpt-saved.png" 2>/dev/null
xdotool keydown Control_L; sleep 0.7; xdotool key z; sleep 1; xdotool keyup Control_L; sleep 1.5
grep -q "^Undo: height drag$" "$WORLD/stdout.txt" || fail "Ctrl+Z did not undo the drag as one entry"
save
cmp -s "$DEFAULT_MAP" "$WORLD/Media/mapa.bin" || fail "after Ctrl+Z the saved Media/mapa.bin is not the default one"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
