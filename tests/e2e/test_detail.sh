#!/usr/bin/env bash
# The ground shows what the brush does to single samples: in "Edit heights" a small stroke (size 3,
# strength +20, set with the bars' arrows) changes the picture clearly around the click and nowhere
# far from it; the saved heightmap holds exactly that stroke. "Ground detail" on the Terrain sheet
# switches to the coarse pages and back.
source "$(dirname "$0")/lib.sh"

DEFAULT_MAP="$WORLD/default-mapa.bin"
cp "$WORLD/Media/mapa.bin" "$DEFAULT_MAP"
bare_ground

CLICK_AT="560 470"
around_click=200x160+460+390
far_corner=200x90+800+90
REST="150 330"
# The right-hand arrows of the size and height bars on the Terrain sheet, and the detail box.
SIZE_END="272 125"
HEIGHT_END="272 173"
DETAIL_BOX="200 341"

ctrl_move() { xdotool keydown Control_L; sleep 0.3; xdotool mousemove --window "$window" "$1" "$2"; sleep 0.7; }
ctrl_up() { xdotool keyup Control_L; sleep 0.5; }
clicks() { for _ in $(seq "$1"); do xdotool click 1; sleep 0.25; done; sleep 0.5; }
snap() { import -window "$window" "$ARTIFACTS/detail-$1.png" || fail "no screenshot"; echo "$ARTIFACTS/detail-$1.png"; }
# Chooses item $1 (0 Full, 1 Coarse) of the detail box and waits for the pages to be rebuilt.
choose_detail() {
    ctrl_move $DETAIL_BOX
    xdotool click 1; sleep 1
    ctrl_move 200 $(( 362 + 20 * $1 ))
    xdotool click 1; sleep 1.5
    ctrl_move $REST
    ctrl_up
    sleep 1
}

brush_at_zero
open_editor
xdotool mousemove --window "$window" $REST
sleep 1.5

xdotool mousemove --window "$window" 115 13 click 1
sleep 1
ctrl_move $SIZE_END
clicks 3
ctrl_move $HEIGHT_END
clicks 20
ctrl_move $REST
ctrl_up
sleep 1
before=$(snap before)

ctrl_move $CLICK_AT
xdotool click 1
sleep 1.5
ctrl_move $REST
ctrl_up
sleep 1
after=$(snap after)
grep -q "^Edit map $" "$WORLD/stdout.txt" || fail "height editing was not chosen"

full_change=$(changed "$before" "$after" "$around_click" 3%)
[ "$full_change" -gt 400 ] || fail "a size-3 stroke changed only $full_change pixels around the click (see $ARTIFACTS/detail-*.png)"
far=$(changed "$before" "$after" "$far_corner" 3%)
[ "$far" -lt 20 ] || fail "the picture changed far from the stroke ($far pixels; see $ARTIFACTS/detail-*.png)"

# The same view on coarse pages, with and without the stroke (undo and redo it).
choose_detail 1
grep -q "^Ground detail: Coarse$" "$WORLD/stdout.txt" || fail "the Coarse detail was not chosen"
coarse_after=$(snap coarse-after)
xdotool key ctrl+z; sleep 1.5
coarse_before=$(snap coarse-before)
xdotool key ctrl+shift+z; sleep 1.5
coarse_change=$(changed "$coarse_before" "$coarse_after" "$around_click" 3%)
[ "$(changed "$after" "$coarse_after" "$around_click" 3%)" -gt 100 ] || fail "Coarse did not rebuild the pages"
choose_detail 0
grep -q "^Ground detail: Full$" "$WORLD/stdout.txt" || fail "the Full detail was not chosen again"
[ "$(changed "$after" "$(snap full-again)" "$around_click" 3%)" -lt 100 ] || fail "Full again does not show the full pages"

# Save: the map is the default one with one stroke of radius 3 and +20 at its centre.
ctrl_move 150 241
xdotool click 1
sleep 2
ctrl_up
escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
od -An -v -t d2 -w2 "$DEFAULT_MAP" >"$WORLD/heights-before.txt"
od -An -v -t d2 -w2 "$WORLD/Media/mapa.bin" >"$WORLD/heights-after.txt"
paste "$WORLD/heights-before.txt" "$WORLD/heights-after.txt" | awk '
    BEGIN { n = 0; best = -100000 }
    $1 != $2 { i = NR - 1; x[n] = i % 1000; y[n] = int(i / 1000); d[n] = $2 - $1;
               if (d[n] > best) { best = d[n]; cx = x[n]; cy = y[n] } n++ }
    END {
        if (best != 20) { print "the highest sample rose by " best; exit 1 }
        for (k = 0; k < n; k++)
            if ((x[k] - cx) ^ 2 + (y[k] - cy) ^ 2 > 9) { print "sample " x[k] "," y[k] " changed beyond radius 3"; exit 1 }
        print n " samples changed around " cx "," cy " (" coarse ")"
    }' coarse="$coarse_change vs $full_change pixels" || fail "Media/mapa.bin is not the default map with one size-3 stroke"
echo "PASS ($full_change pixels changed on full pages, $coarse_change on coarse)"
