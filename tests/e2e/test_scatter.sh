#!/usr/bin/env bash
# Populating a world as a user does it: "Edit objects", the Scatter sheet, "Scatter" on, one drag
# with the left button across the ground plants trees along it; "Edit heights"
# at the strongest raise, strokes along the same line lift the ground under them; "Save map and
# scene". The saved Media/instances.bin holds the trees; started again, the editor reads them,
# and each stands on the saved, raised ground (its base at the ground's height there), higher
# than the default ground it was planted on.
source "$(dirname "$0")/lib.sh"

bare_ground
# The brush at its default size (8) and the strongest raise, kept in editor.cfg as a user's last session left it.
touch "$WORLD/editor.cfg"
sed -i '/^brush_size\|^brush_strength/d' "$WORLD/editor.cfg"
printf 'brush_size = 8\nbrush_strength = 50\n' >> "$WORLD/editor.cfg"
DEFAULT_MAP="$WORLD/default-mapa.bin"
cp "$WORLD/Media/mapa.bin" "$DEFAULT_MAP"
at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.7}"; }
PATH_POINTS="420 560 620 680 780"
PATH_Y=520

open_editor
# Edit objects, the Scatter sheet, Scatter on (Tree is chosen at start).
at 330 13; xdotool click 1; sleep 1
at 238 77; xdotool click 1; sleep 1
at 30 104; xdotool click 1; sleep 1
import -window "$window" "$ARTIFACTS/scatter-before.png" 2>/dev/null
at 420 $PATH_Y
xdotool mousedown 1; sleep 0.5
for x in $PATH_POINTS; do at "$x" $PATH_Y 0.4; done
xdotool mouseup 1; sleep 1.5
import -window "$window" "$ARTIFACTS/scatter-planted.png" 2>/dev/null
planted_pixels=$(changed "$ARTIFACTS/scatter-before.png" "$ARTIFACTS/scatter-planted.png" 700x400+300+250 10%)
[ "${planted_pixels:-0}" -gt 2000 ] || fail "the drag drew no trees (${planted_pixels:-0} pixels changed)"

# Edit heights; strokes along the drag's line lift the ground under the trees.
at 115 13; xdotool click 1; sleep 1
for x in $PATH_POINTS; do
    for _ in 1 2 3; do at "$x" $PATH_Y 0.3; xdotool click 1; sleep 0.4; done
done
sleep 1
save_world
escape_to_quit
wait_exit 60
[ "$EXIT_STATUS" -eq 0 ] || fail "the editor ended with status $EXIT_STATUS"
[ -f "$WORLD/Media/instances.bin" ] || fail "the save wrote no Media/instances.bin"

# Started again: the trees are read back.
mv "$WORLD/Ogre.log" "$WORLD/first-Ogre.log"
open_editor
count=$(sed -n 's/.*World: \([0-9]*\) scattered instances read.*/\1/p' "$WORLD/Ogre.log" | head -1)
[ -n "$count" ] && [ "$count" -gt 3 ] || fail "the second start read no trees (${count:-none})"
import -window "$window" "$ARTIFACTS/scatter-again.png" 2>/dev/null
escape_to_quit
wait_exit 60

# Each tree's base against the saved ground there (the triangles the finest pages draw) and the
# default ground it was planted on.
"$BUILD_DIR/worldtool" export-instances "$WORLD" "$WORLD/trees.scene" >/dev/null || fail "export-instances failed"
grep -o '<position [^/]*' "$WORLD/trees.scene" | sed 's/[^0-9. -]//g' > "$WORLD/trees.txt"
[ "$(wc -l < "$WORLD/trees.txt")" -eq "$count" ] || fail "the export holds $(wc -l < "$WORLD/trees.txt") trees, not $count"
od -An -v -t d2 -w2 "$WORLD/Media/mapa.bin" > "$WORLD/saved.txt"
od -An -v -t d2 -w2 "$DEFAULT_MAP" > "$WORLD/default.txt"
awk -v n="$count" '
    FILENAME == ARGV[1] { saved[FNR - 1] = $1 + 0; next }
    FILENAME == ARGV[2] { base[FNR - 1] = $1 + 0; next }
    function ground(h, x, z,   c, r, fx, fz, c0, r0) {
        c = x / 20 + 500; r = z / 20 + 500; c0 = int(c); r0 = int(r); fx = c - c0; fz = r - r0
        if (fx <= fz) return h[r0 * 1000 + c0] + fz * (h[(r0 + 1) * 1000 + c0] - h[r0 * 1000 + c0]) + fx * (h[(r0 + 1) * 1000 + c0 + 1] - h[(r0 + 1) * 1000 + c0])
        return h[r0 * 1000 + c0] + fx * (h[r0 * 1000 + c0 + 1] - h[r0 * 1000 + c0]) + fz * (h[(r0 + 1) * 1000 + c0 + 1] - h[r0 * 1000 + c0 + 1])
    }
    { x = $1; y = $2; z = $3; g = ground(saved, x, z); d = ground(base, x, z)
      if (y - g > 0.5 || g - y > 0.5) off++
      if (y > d + 5) raised++ }
    END { printf "%d trees: %d off the saved ground, %d lifted above the default ground\n", n, off, raised
          exit !(off == 0 && raised > 0) }' "$WORLD/saved.txt" "$WORLD/default.txt" "$WORLD/trees.txt" ||
    fail "the trees do not stand on the raised ground"
echo "PASS"
