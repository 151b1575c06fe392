#!/usr/bin/env bash
# The brush as a user works it: "Edit heights", size and strength set with the bars, three clicks
# on the ground; "Paint texture", the same elsewhere; "Save map and scene". The picture changes
# where the clicks were and not in the far corner, the saved Media/mapa.bin and Media/terrain.png
# differ from the default world only around the clicked sample and pixel, and a second start on
# the same working folder shows the changed ground again.
source "$(dirname "$0")/lib.sh"

DEFAULT_MAP="$WORLD/default-mapa.bin"
DEFAULT_LAYERS="$WORLD/default-terrain.png"
cp "$WORLD/Media/mapa.bin" "$DEFAULT_MAP"
cp "$WORLD/Media/terrain.png" "$DEFAULT_LAYERS"
# The strokes are judged by pictures of bare ground (no houses in the view, no wandering figures).
bare_ground

HEIGHTS_AT="600 450"   # where the height strokes go, in the 3D view
PAINT_AT="820 620"     # where the paint strokes go, far from the height strokes
around_heights=240x200+480+350
around_paint=200x140+720+550
far_corner=200x90+800+90   # top right, below the statistics label, away from both strokes

# Every pointer move over the 3D view is made with Left Ctrl held, so the camera keeps still.
ctrl_move() { xdotool keydown Control_L; sleep 0.3; xdotool mousemove --window "$window" "$1" "$2"; sleep 0.7; }
ctrl_up() { xdotool keyup Control_L; sleep 0.5; }
# Drags a bar's thumb from (x, y) to (x2, y) as a user does, slowly enough for a loaded machine.
drag() {
    xdotool mousemove --window "$window" "$1" "$3"; sleep 0.7
    xdotool mousedown 1; sleep 0.7
    xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) "$3"; sleep 0.7
    xdotool mousemove --window "$window" "$2" "$3"; sleep 0.7
    xdotool mouseup 1; sleep 0.7
}
# Clicks three times at a point of the 3D view.
strokes() {
    ctrl_move "$1" "$2"
    for _ in 1 2 3; do xdotool click 1; sleep 1.2; done
    ctrl_up
}
# A screenshot with the pointer resting over the tool window, out of the compared regions.
snap() { import -window "$window" "$ARTIFACTS/brush-$1.png" || fail "no screenshot"; echo "$ARTIFACTS/brush-$1.png"; }
REST="150 330"

brush_at_zero
open_editor
# In walk mode the camera turns only while Left Ctrl is held: the pointer moves without it.
xdotool mousemove --window "$window" $REST
sleep 1.5
start_view=$(snap start)

# Edit heights: size about 8 and the strongest raise (+50) with the bars of the first sheet.
xdotool mousemove --window "$window" 115 13 click 1
sleep 1
xdotool keydown Control_L
drag 46 106 125
drag 150 290 173
strokes $HEIGHTS_AT
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"

# Paint texture: layer 1 (red); the second sheet's bars already show the size and the strongest
# weight set on the first (both sheets feed the one brush).
ctrl_move 223 13
xdotool click 1
sleep 1
strokes $PAINT_AT
grep -q "^Edit texture $" "$WORLD/stdout.txt" || fail "texture painting was not chosen"
ctrl_move $REST
ctrl_up
sleep 1
edited_view=$(snap edited)

[ "$(changed "$start_view" "$edited_view" "$around_heights")" -gt 500 ] ||
    fail "the picture did not change around the height strokes (see $ARTIFACTS/brush-*.png)"
[ "$(changed "$start_view" "$edited_view" "$around_paint")" -gt 500 ] ||
    fail "the picture did not change around the paint strokes (see $ARTIFACTS/brush-*.png)"
# The pages' grids follow the viewer, and the camera of the edit modes stands in another cell than
# the figure: far pages may be redrawn on another grid, which moves their shading by a few percent
# in scattered pixels (a few dozen of the region's 18,000); a stroke's change would cover hundreds.
far=$(changed "$start_view" "$edited_view" "$far_corner" 3%)
[ "$far" -lt 90 ] || fail "the picture changed far from the strokes ($far pixels; see $ARTIFACTS/brush-*.png)"

# Save from the first sheet.
ctrl_move 115 13
xdotool click 1
sleep 1
ctrl_move 150 241
xdotool click 1
sleep 2
ctrl_up
escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"

# Heights: the samples that differ lie within 30 samples of the one that rose most, which rose
# by up to three strokes of 50 (each stroke lifts the ground, so the next ray under the same
# pointer meets it a little nearer and the centres drift by a sample or two); nothing else changed.
od -An -v -t d2 -w2 "$DEFAULT_MAP" >"$WORLD/heights-before.txt"
od -An -v -t d2 -w2 "$WORLD/Media/mapa.bin" >"$WORLD/heights-after.txt"
paste "$WORLD/heights-before.txt" "$WORLD/heights-after.txt" | awk '
    BEGIN { n = 0; best = -100000 }
    $1 != $2 { i = NR - 1; x[n] = i % 1000; y[n] = int(i / 1000); d[n] = $2 - $1;
               if (d[n] > best) { best = d[n]; cx = x[n]; cy = y[n] } n++ }
    END {
        if (n < 5) { print "only " n " samples changed"; exit 1 }
        if (best < 100 || best > 150) { print "the highest sample rose by " best; exit 1 }
        for (k = 0; k < n; k++)
            if ((x[k] - cx) ^ 2 + (y[k] - cy) ^ 2 > 900) { print "sample " x[k] "," y[k] " changed far from " cx "," cy; exit 1 }
        print n " samples changed around " cx "," cy
    }' || fail "Media/mapa.bin is not the default map with the strokes"

# Layers: painting layer 1 moves the ground towards it: red bytes only rise, green and blue only
# fall, all within 30 pixels of the pixel whose red gained most.
convert "$DEFAULT_LAYERS" -depth 8 "rgb:$WORLD/layers-before.rgb" || fail "cannot read the default terrain.png"
convert "$WORLD/Media/terrain.png" -depth 8 "rgb:$WORLD/layers-after.rgb" || fail "cannot read the saved terrain.png"
{ cmp -l "$WORLD/layers-before.rgb" "$WORLD/layers-after.rgb" || true; } | awk '
    function octal(s,   v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
    BEGIN { n = 0; best = -1000 }
    { o = $1 - 1; p = int(o / 3); c = o % 3; before = octal($2); after = octal($3);
      if (c != 0 && after > before) { print "the weight of another layer rose at pixel " p; bad = 1; exit 1 }
      if (c == 0 && after < before) { print "the red weight fell at pixel " p; bad = 1; exit 1 }
      x[n] = p % 1000; y[n] = int(p / 1000); g = c == 0 ? after - before : 0; if (g > best) { best = g; cx = x[n]; cy = y[n] } n++ }
    END {
        if (bad) exit 1
        if (n < 5) { print "only " n " pixels changed"; exit 1 }
        if (best < 60) { print "the red weight rose by only " best; exit 1 }
        for (k = 0; k < n; k++)
            if ((x[k] - cx) ^ 2 + (y[k] - cy) ^ 2 > 900) { print "pixel " x[k] "," y[k] " changed far from " cx "," cy; exit 1 }
        print n " pixels changed around " cx "," cy
    }' || fail "Media/terrain.png is not the default layer map with the strokes"

# A second start on the same folder: the start view shows the edited ground, not the default one.
brush_at_zero
open_editor
xdotool mousemove --window "$window" $REST
sleep 1.5
again_view=$(snap again)
for region in "$around_heights" "$around_paint"; do
    [ "$(changed "$start_view" "$again_view" "$region")" -gt 500 ] || fail "the second start shows the default ground at $region"
    # Walk mode builds the pages around the figure, the edit modes around the camera: their grids,
    # and so the shading of far ground, may differ by a few percent.
    [ "$(changed "$edited_view" "$again_view" "$region" 3%)" -lt 100 ] || fail "the second start does not show the edited ground at $region"
done

escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the second run with status $EXIT_STATUS"
echo "PASS"
