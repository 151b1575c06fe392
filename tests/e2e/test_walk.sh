#!/usr/bin/env bash
# Walking as a user does it, on the default world: a click on the ground ahead sends the figure
# there with the camera and the coordinates label following; sent at the mesa's top from the
# west, the figure stops at the foot of its cliff; a click on the valley floor takes it down there.
# Where the figure stands is read from the engine log ("Player stops at X Y Z: why").
source "$(dirname "$0")/lib.sh"

# World x and z of the default world's landmarks (tools/worldgen/Landmarks.h: (sample - 500) * 20).
CLIFF_FOOT_X=840; MESA_X=1300; MESA_Z=-700; MESA_TOP=320
VALLEY_X=-900; VALLEY_Z=1300
# The figure alone on the ground: no objects in its way, no wandering figures in the pictures.
bare_ground

open_editor
log="$WORLD/Ogre.log"

# Pixels that differ between two screenshots inside a region WxH+X+Y, each region's grey levels
# stretched first (dark ground shows its changes too).
changed_grey() {
    convert "$1" -crop "$3" +repage -colorspace Gray -normalize "$WORLD/region-a.png"
    convert "$2" -crop "$3" +repage -colorspace Gray -normalize "$WORLD/region-b.png"
    compare -metric AE -fuzz 10% "$WORLD/region-a.png" "$WORLD/region-b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
view=700x600+300+80        # the 3D view right of the tool window
coordinates=200x60+8+700   # the coordinates label
centre=60x90+482+339       # around the middle of the window, where the camera looks: the figure
beside=60x90+382+339       # the same size of ground beside it

# The heightmap as text, one row of 1000 heights per line, for the aiming below.
heights="$WORLD/heights.txt"
od -An -v -t d2 -w2000 "$WORLD/Media/mapa.bin" >"$heights"

# Pixel of world point (wx, wy, wz) in the 1024 x 768 window while the camera stands at the
# figure (px, py, pz) + (1200, 700, 0) looking at it (vertical field of view 45 degrees).
# Prints "x y", or nothing when the point is behind the camera.
project() {
    awk -v px="$1" -v py="$2" -v pz="$3" -v wx="$4" -v wy="$5" -v wz="$6" 'BEGIN {
        n = sqrt(1200 * 1200 + 700 * 700); dx = -1200 / n; dy = -700 / n   # view direction
        vx = wx - px - 1200; vy = wy - py - 700; vz = wz - pz               # from the camera
        depth = vx * dx + vy * dy
        if (depth < 30) exit
        # right is -z, up is (dy, -dx, 0)
        t = sin(3.14159265 / 8) / cos(3.14159265 / 8)
        nx = -vz / (depth * t * 1024 / 768); ny = (vx * dy - vy * dx) / (depth * t)
        printf "%d %d\n", (nx + 1) / 2 * 1024, (1 - ny) / 2 * 768 }'
}

# Where the figure stands: the last stop in the log (the start when it has not walked yet).
standing() {
    local line
    line=$(grep -a "Player stops at" "$log" | tail -1)
    if [ -z "$line" ]; then echo "100 0 350"; else echo "$line" | sed 's/.*Player stops at \([^:]*\):.*/\1/'; fi
}
stops() { grep -ac "Player stops at" "$log"; }

# Clicks the window at (x, y) and waits (up to 30 s) for the walk it starts to end.
click_and_wait() {
    local before
    before=$(stops)
    xdotool mousemove --window "$window" "$1" "$2" click 1
    for _ in $(seq 150); do
        [ "$(stops)" -gt "$before" ] && { sleep 0.5; return 0; }
        sleep 0.2
    done
    fail "the walk started by a click at $1,$2 did not end (log: $(grep -a 'Player' "$log" | tail -2))"
}

# The farthest point towards world (tx, tz), in steps of 25 units from the figure, whose pixel
# lies inside the 3D view clear of the GUI (ground heights bilinear between the heightmap's
# samples; the camera as in `project`). Prints "x y wx wz", nothing when none does.
aim() {
    local px py pz
    read -r px py pz <<<"$(standing)"
    awk -v px="$px" -v py="$py" -v pz="$pz" -v tx="$1" -v tz="$2" '
    BEGIN {
        total = sqrt((tx - px) ^ 2 + (tz - pz) ^ 2)
        rlo = int((pz < tz ? pz : tz) / 20 + 500) - 1; rhi = int((pz > tz ? pz : tz) / 20 + 500) + 2
    }
    NR - 1 >= rlo && NR - 1 <= rhi { for (c = 1; c <= NF; ++c) h[NR - 1, c - 1] = $c }
    END {
        n = sqrt(1200 * 1200 + 700 * 700); dx = -1200 / n; dy = -700 / n
        t = sin(3.14159265 / 8) / cos(3.14159265 / 8)
        best = ""
        for (s = 50; s <= total + 24; s += 25) {
            if (s > total) s = total
            wx = px + (tx - px) * s / total; wz = pz + (tz - pz) * s / total
            fx = wx / 20 + 500; fz = wz / 20 + 500; c = int(fx); r = int(fz); u = fx - c; v = fz - r
            wy = (h[r, c] * (1 - u) + h[r, c + 1] * u) * (1 - v) + (h[r + 1, c] * (1 - u) + h[r + 1, c + 1] * u) * v
            vx = wx - px - 1200; vy = wy - py - 700; vz = wz - pz
            depth = vx * dx + vy * dy
            if (depth < 30) continue
            x = int(((-vz / (depth * t * 1024 / 768)) + 1) / 2 * 1024)
            y = int((1 - (vx * dy - vy * dx) / (depth * t)) / 2 * 768)
            if (x >= 320 && x <= 1000 && y >= 70 && y <= 680) best = x " " y " " wx " " wz
            if (s == total) break
        }
        print best
    }' "$heights"
}

# Walks to world (tx, tz) in clicks on the ground towards it, each as far as the view shows.
# Ends when the figure is within $3 units of it (a walk ends within a stride of its target, and
# strides are long when frames are slow), or fails after $4 clicks.
walk_to() {
    local target last="" stuck=0
    for _ in $(seq "${4:-12}"); do
        read -r px py pz <<<"$(standing)"
        # A wandering figure in the way stops a walk for a moment; three times is a fault.
        if [ "$px $pz" = "$last" ]; then
            stuck=$((stuck + 1))
            [ "$stuck" -lt 3 ] || fail "the figure made no way towards $1,$2 from $px $py $pz"
        fi
        last="$px $pz"
        awk -v px="$px" -v pz="$pz" -v tx="$1" -v tz="$2" -v r="$3" 'BEGIN { exit !((tx-px)^2 + (tz-pz)^2 <= r * r) }' && return 0
        target=$(aim "$1" "$2")
        [ -n "$target" ] || fail "no ground towards $1,$2 is in view from $px $py $pz"
        read -r x y _ _ <<<"$target"
        click_and_wait "$x" "$y"
    done
    fail "the figure did not reach $1,$2 (it stands at $(standing))"
}

# 1. A click on the ground ahead: the label and the view follow the figure, which stays in view.
xdotool mousemove --window "$window" 650 250
sleep 1
before=$(print_screen)
read -r x y _ _ <<<"$(aim -300 600)"
[ -n "$x" ] || fail "no ground ahead of the figure in view"
click_and_wait "$x" "$y"
xdotool mousemove --window "$window" 650 250
sleep 1
after=$(print_screen)
cp "$before" "$ARTIFACTS/walk-before.jpg"; cp "$after" "$ARTIFACTS/walk-after.jpg"
grep -aq "Player walks from" "$log" || fail "the click did not send the figure"
[ "$(changed_grey "$before" "$after" "$coordinates")" -gt 50 ] || fail "the coordinates label did not change"
[ "$(changed_grey "$before" "$after" "$view")" -gt 10000 ] || fail "the view did not follow the figure"
above "$(contrast "$after" "$centre")" "$(awk -v c="$(contrast "$after" "$beside")" 'BEGIN { print 2 * c }')" ||
    fail "the figure is not in the middle of the view"
read -r px py pz <<<"$(standing)"
awk -v px="$px" -v pz="$pz" 'BEGIN { exit !((px + 300)^2 + (pz - 600)^2 < (100 + 300)^2 + (350 - 600)^2) }' ||
    fail "the figure did not go towards the click: it stands at $px $py $pz"

# 2. Down the gentle slope to the valley floor.
walk_to "$VALLEY_X" "$VALLEY_Z" 250
read -r px py pz <<<"$(standing)"
cp "$(print_screen)" "$ARTIFACTS/walk-valley.jpg"
awk -v y="$py" 'BEGIN { exit !(y < -50) }' || fail "the figure stands at $px $py $pz, above the valley floor"

# 3. West of the mesa, then a click on its top: the figure stops at the foot of the west cliff.
# (Last: at the foot the camera stands over the mesa and sees nothing but its top.)
walk_to $((CLIFF_FOOT_X - 400)) "$MESA_Z" 250
read -r px py pz <<<"$(standing)"
pixel=$(project "$px" "$py" "$pz" "$MESA_X" "$MESA_TOP" "$MESA_Z")
[ -n "$pixel" ] || fail "the mesa's top is not in view from $px $py $pz"
# The top's middle may lie below the view: then the click goes to the view's bottom rows above it,
# which show the top too (a click outside the window would not reach the editor).
in_view() { awk -v x="$1" -v y="$2" 'BEGIN { if (y > 756) y = 756; if (x > 1016) x = 1016; print x, y }'; }
read -r x y <<<"$(in_view $pixel)"
# A wandering figure crossing the way may stop the walk first: then the figure is sent again.
for _ in 1 2 3; do
    click_and_wait "$x" "$y"
    grep -a "Player walks from" "$log" | tail -1 | awk '{ exit !($8 > 300) }' || fail "the click did not hit the mesa's top"
    grep -a "Player stops at" "$log" | tail -1 | grep -q "obstacle ahead" || break
    read -r px py pz <<<"$(standing)"
    read -r x y <<<"$(in_view $(project "$px" "$py" "$pz" "$MESA_X" "$MESA_TOP" "$MESA_Z"))"
done
cp "$(print_screen)" "$ARTIFACTS/walk-cliff.jpg"
read -r px py pz <<<"$(standing)"
grep -a "Player stops at" "$log" | tail -1 | grep -q "ground too steep" || fail "the figure did not stop for the cliff: $(grep -a 'Player stops' "$log" | tail -1)"
awk -v x="$px" -v y="$py" -v foot="$CLIFF_FOOT_X" 'BEGIN { exit !(x < foot + 20 && x > foot - 150 && y < 100) }' ||
    fail "the figure stopped at $px $py $pz, not at the foot of the cliff (x $CLIFF_FOOT_X)"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
