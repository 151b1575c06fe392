#!/usr/bin/env bash
# Sculpting as a user works it: "Edit heights", a brush of about 8 samples at full strength,
# "Smooth" from the tool list, the camera flown over the mesa, one drag with the left button held
# from the mesa's top across its west cliff onto the ground beyond, "Save map and scene". The saved
# Media/mapa.bin differs from the default only in a band along the dragged path (the camera did
# not turn during the drag: the path is one straight line of the map), the cliff top came down and
# its foot went up; Ctrl+Z then takes the whole drag back: saved again, the file is the default
# one byte for byte.
source "$(dirname "$0")/lib.sh"

DEFAULT_MAP="$WORLD/default-mapa.bin"
cp "$WORLD/Media/mapa.bin" "$DEFAULT_MAP"
bare_ground

ctrl_move() { xdotool keydown Control_L; sleep 0.3; xdotool mousemove --window "$window" "$1" "$2"; sleep 0.7; }
ctrl_up() { xdotool keyup Control_L; sleep 0.5; }
drag_bar() {
    xdotool mousemove --window "$window" "$1" "$3"; sleep 0.7
    xdotool mousedown 1; sleep 0.7
    xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) "$3"; sleep 0.7
    xdotool mousemove --window "$window" "$2" "$3"; sleep 0.7
    xdotool mouseup 1; sleep 0.7
}
save() {
    ctrl_move 150 241; xdotool click 1; sleep 2
    ctrl_move 512 579; xdotool click 1; sleep 1   # "OK" of the notice
}
REST="150 330"

open_editor
xdotool mousemove --window "$window" $REST
sleep 1

# Edit heights; size about 8, strength +50; the "Smooth" row of the tool list.
xdotool mousemove --window "$window" 115 13 click 1
sleep 1
xdotool keydown Control_L
drag_bar 46 106 125
drag_bar 150 290 173
ctrl_move 100 292
xdotool click 1
sleep 1
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"
grep -q "^Height tool: Smooth$" "$WORLD/stdout.txt" || fail "the Smooth tool was not chosen"

# The camera looks west from 1200 units east of the start (z = 350); D flies it sideways (-z) to
# above the mesa (z = -700) at 150 units a second.
ctrl_move 512 700
xdotool keydown d; sleep 7; xdotool keyup d; sleep 1.5
ctrl_up

# The drag: from the mesa's top (low in the view) straight up the screen over the cliff edge.
xdotool mousemove --window "$window" 512 640; sleep 0.7
xdotool mousedown 1; sleep 0.7
for y in 620 600 580 560 540 520 500 480; do
    xdotool mousemove --window "$window" 512 $y; sleep 0.4
done
sleep 0.5
xdotool mouseup 1; sleep 1

save
cp "$WORLD/Media/mapa.bin" "$WORLD/after-drag.bin"
od -An -v -t d2 -w2 "$DEFAULT_MAP" >"$WORLD/heights-before.txt"
od -An -v -t d2 -w2 "$WORLD/after-drag.bin" >"$WORLD/heights-after.txt"
# The changed samples: a band at most 2 x 8 + 3 samples across, running along the map's x axis
# over at least 20 samples, across the cliff (columns 542 / 543 on the rows of the mesa).
paste "$WORLD/heights-before.txt" "$WORLD/heights-after.txt" | awk '
    BEGIN { n = 0; x0 = 1000; x1 = -1; y0 = 1000; y1 = -1; down = 0; up = 0 }
    $1 != $2 { i = NR - 1; x = i % 1000; y = int(i / 1000); n++
               if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y
               if ($1 - $2 > down) down = $1 - $2; if ($2 - $1 > up) up = $2 - $1 }
    END {
        if (n < 50) { print "only " n " samples changed"; exit 1 }
        if (y1 - y0 > 19) { print "the changed rows " y0 ".." y1 " are no band along the path"; exit 1 }
        if (y0 < 443 || y1 > 487) { print "the band (rows " y0 ".." y1 ") is not on the mesa"; exit 1 }
        if (x1 - x0 < 20) { print "the band (columns " x0 ".." x1 ") is too short for the drag"; exit 1 }
        if (x0 > 540 || x1 < 545) { print "the band (columns " x0 ".." x1 ") does not cross the cliff"; exit 1 }
        if (down < 30 || up < 30) { print "the cliff was not smoothed (down " down ", up " up ")"; exit 1 }
        print n " samples changed in columns " x0 ".." x1 ", rows " y0 ".." y1 "; down " down ", up " up
    }' || fail "Media/mapa.bin is not the default map with one smoothing drag across the cliff"

# One Ctrl+Z takes the whole drag back.
xdotool mousemove --window "$window" $REST; sleep 0.5
xdotool keydown Control_L; sleep 0.3; xdotool key z; sleep 1.5
grep -q "^Undo: height drag$" "$WORLD/stdout.txt" || fail "Ctrl+Z did not undo the drag as one entry"
save
ctrl_up
cmp -s "$DEFAULT_MAP" "$WORLD/Media/mapa.bin" || fail "after Ctrl+Z the saved Media/mapa.bin is not the default one"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
