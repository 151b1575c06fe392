#!/usr/bin/env bash
# Soak run: the real editor driven for MINUTES with random but seeded user input across all its
# modes (mode buttons, brush bars and strokes, flying, walking clicks, templates and inserting,
# selecting and dragging objects, scattering and removing trees, the windows that open, undo and
# redo by key and button, saves).
# Its resident memory is sampled every few seconds. At the end it saves, quits, starts again on
# the saved world and quits again.
#
# Fails on: the editor ending during the run (a crash), resident memory after the warm-up growing
# by more than 10 %, a save that leaves a broken file, the saved world not opening again.
#
# Usage: tests/soak/soak.sh [MINUTES] [SEED]          (default 10 minutes, seed from the time)
#        ninja -C build soak                          (SOAK_MINUTES, SOAK_SEED from the environment)
# Needs a build (./scripts/build.sh editor xclose). Starts its own Xvfb when DISPLAY is unset.
# Keeps the action log, memory samples and the editor's logs in build/soak-artifacts/ (or in
# SOAK_ARTIFACTS: give each of two runs at once its own).
# Not part of ./test.
set -u
# Run from a copy: bash reads a script as it goes, and a checkout changing under a long run (an
# edit, a rebase) would break it half-way.
if [ -z "${LONG_RUN_COPY:-}" ]; then
    copy=$(mktemp /tmp/soak.XXXXXX)
    cp "$0" "$copy"
    LONG_RUN_COPY=$copy LONG_RUN_SRC=$(cd "$(dirname "$0")/../.." && pwd) exec bash "$copy" "$@"
fi
rm -f "$LONG_RUN_COPY"
src_dir=$LONG_RUN_SRC
build_dir=$src_dir/build
MINUTES=${1:-10}
SEED=${2:-$(date +%s)}
RANDOM=$SEED
OUT=${SOAK_ARTIFACTS:-$build_dir/soak-artifacts}
mkdir -p "$OUT"
rm -f "$OUT"/*

source "$src_dir/tests/e2e/own_display.sh"
set -- "$build_dir/editor" "$src_dir" "$build_dir" "$build_dir/tests/xclose"
source "$src_dir/tests/e2e/lib.sh"
# SOAK_AUTOSAVE=N: autosave every N seconds (editor.cfg) instead of the default 120.
[ -z "${SOAK_AUTOSAVE:-}" ] || printf 'autosave_interval = %s\n' "$SOAK_AUTOSAVE" > "$WORLD/editor.cfg"
MEDIA=$WORLD/Media
# SOAK_WORLD_SIZE=WxH: a flat world of that size, made by worldtool, instead of the default world.
WORLD_W=1000; WORLD_H=1000
if [ -n "${SOAK_WORLD_SIZE:-}" ]; then
    "$build_dir/worldtool" new "$WORLD" --size "$SOAK_WORLD_SIZE" --height 30 --force >/dev/null ||
        fail "worldtool could not make a $SOAK_WORLD_SIZE world"
    WORLD_W=${SOAK_WORLD_SIZE%x*}; WORLD_H=${SOAK_WORLD_SIZE#*x}
fi
cp "$MEDIA/mapa.bin" "$OUT/start-mapa.bin"
cp "$MEDIA/terrain.png" "$OUT/start-terrain.png"
SAMPLER_PID=""
HELD_KEYS=""

finish() {
    # Never leave a key or button held on the X server.
    for k in $HELD_KEYS; do xdotool keyup "$k" 2>/dev/null; done
    xdotool mouseup 1 2>/dev/null; xdotool mouseup 3 2>/dev/null
    [ -z "$SAMPLER_PID" ] || kill "$SAMPLER_PID" 2>/dev/null
    for f in stdout.txt stderr.txt Ogre.log MyGUI.log; do [ -f "$WORLD/$f" ] && cp "$WORLD/$f" "$OUT/"; done
    cleanup
    stop_own_display
}
trap finish EXIT

log() { echo "[$(date +%T)] $*" | tee -a "$OUT/run.log"; }
act() { echo "$(date +%T.%N | cut -c1-12) $*" >> "$OUT/actions.log"; }
# Random numbers come from $RANDOM in this shell only (a subshell's sequence is not seeded).
rnd() { R=$(( RANDOM % $1 )); }
pause() { local ms=$(( 150 + RANDOM % 450 )); sleep "0.$(printf %03d $ms)"; }

# Layout positions (window coordinates; the layouts are designed for 1024x768).
MODE_BUTTONS=("31 13 walk" "115 13 heights" "223 13 texture" "331 13 objects")
AMBIENT="441 13"; UNDO="530 13"; REDO="592 13"
TABS=("46 77" "109 77" "175 77" "238 77")
SCATTER_BOX="30 104"; SCATTER=0
SAVE="150 241"; INSERT="150 339"; LAYER_COMBO="150 127"; SHOW_BOXES="40 190"
MODE=walk; TAB=0

# In the edit modes moving the pointer turns the camera unless Left Ctrl is held; pointer moves
# to a target hold it, so that only the "look" action turns the view (and the ground stays in
# sight for strokes). In walk mode it is the other way round.
steady() { [ "$MODE" != walk ]; }
# The input library grabs the pointer: it adds up the pointer's motion into its own position,
# clipped to the window, and puts the X pointer back in the middle when it comes within 5 pixels
# of an edge. Either breaks the match between where xdotool puts the pointer and where the
# editor sees it, and every later click would land elsewhere; so the pointer is only ever moved
# to places at least 12 pixels inside the window, and relative moves are made as absolute ones
# from the last place (PX, PY).
PX=512; PY=384
point_to() {
    PX=$(( $1 < 12 ? 12 : $1 > 1011 ? 1011 : $1 )); PY=$(( $2 < 12 ? 12 : $2 > 755 ? 755 : $2 ))
    xdotool mousemove --window "$WINDOW" $PX $PY
}
nudge() { point_to $(( PX + $1 )) $(( PY + $2 )); }
move_to() {
    if steady; then
        HELD_KEYS="Control_L"; xdotool keydown Control_L
        point_to $1 $2; sleep 0.1
        xdotool keyup Control_L; HELD_KEYS=""
    else
        point_to $1 $2
    fi
}
click_at() { move_to $1 $2; xdotool click "${3:-1}"; }
view_point() { P="$(( 300 + RANDOM % 700 )) $(( 60 + RANDOM % 620 ))"; }
alive() { kill -0 "$EDITOR_PID" 2>/dev/null; }

hold_key() {  # KEY SECONDS_THOUSANDTHS
    HELD_KEYS="$HELD_KEYS $1"
    xdotool keydown "$1"
    sleep "$(printf '%d.%03d' $(( $2 / 1000 )) $(( $2 % 1000 )))"
    xdotool keyup "$1"
    HELD_KEYS=""
}

a_mode() {
    rnd 4
    set -- ${MODE_BUTTONS[$R]}
    act "mode $3"; click_at $1 $2; MODE_CLICKS=$((MODE_CLICKS + 1))
    MODE=$3
    case $3 in walk|heights) TAB=0 ;; texture) TAB=1 ;; objects) TAB=$(( SCATTER ? 3 : 2 )) ;; esac
}
a_tab() { rnd 4; TAB=$R; act "tab $TAB"; click_at ${TABS[$TAB]}; }
# The brush bars (size and strength of the first two sheets) are set by dragging their thumbs to
# random places; the script keeps where each thumb is (grabbed at its centre, a thumb follows the
# pointer), starting from size 0 at the left end and strength 0 in the middle.
declare -A THUMB=([124]=47 [172]=150 [178]=47 [226]=150)
drag_bar() {  # Y X: the thumb of the bar at height Y to X
    local from=${THUMB[$1]} to=$(( $2 < 47 ? 47 : $2 > 253 ? 253 : $2 ))
    move_to $from $1; xdotool mousedown 1; sleep 0.2
    point_to $(( (from + to) / 2 )) $1; sleep 0.1
    point_to $to $1; sleep 0.2
    xdotool mouseup 1
    THUMB[$1]=$to
}
a_bar() {
    local x=$(( 47 + RANDOM % 207 )) y
    case $TAB in
        0) y=$(( RANDOM % 2 ? 124 : 172 )) ;;
        1) y=$(( RANDOM % 2 ? 178 : 226 )) ;;
        *) return ;;
    esac
    act "bar $y to $x"; drag_bar $y $x
}
a_layer() {
    [ "$TAB" = 1 ] || return
    act "layer list"; click_at $LAYER_COMBO; sleep 0.5
    rnd 4
    local y=$(( 145 + 20 * R ))
    act "layer pick $y"; click_at 100 $y
}
a_stroke() {
    local button=$(( RANDOM % 3 ? 1 : 3 ))
    view_point
    act "stroke $P button $button"; click_at $P $button
}
a_drag_stroke() {
    local p q
    view_point; p=$P; view_point; q=$P
    act "drag-stroke $p -> $q"
    move_to $p; xdotool mousedown 1
    sleep 0.3
    move_to $q
    sleep 0.3
    xdotool mouseup 1
}
a_fly() {
    local keys=(w a s d Up Down Left Right w s Prior Next) k ms=$(( 200 + RANDOM % 1800 ))
    rnd ${#keys[@]}; k=${keys[$R]}
    rnd 5
    if [ $R = 0 ]; then
        act "fly fast $k ${ms}ms"
        HELD_KEYS="Shift_L"; xdotool keydown Shift_L; hold_key "$k" $ms; xdotool keyup Shift_L; HELD_KEYS=""
    else
        act "fly $k ${ms}ms"; hold_key "$k" $ms
    fi
}
a_look() {
    local dx=$(( RANDOM % 241 - 120 )) dy=$(( RANDOM % 161 - 80 ))
    if [ "$MODE" = walk ]; then
        act "look (ctrl) $dx $dy"
        HELD_KEYS="Control_L"; xdotool keydown Control_L
        nudge $dx $dy; sleep 0.3
        xdotool keyup Control_L; HELD_KEYS=""
    else
        act "look $dx $dy"; nudge $dx $dy
    fi
}
a_walk_click() { view_point; act "walk click $P"; click_at $P; }
a_insert() {
    rnd 6
    local y=$(( 178 + 18 * R ))
    act "template $y, insert"; click_at 80 $y; sleep 0.3; click_at $INSERT
}
a_object_set() {
    act "object set list"; click_at $LAYER_COMBO; sleep 0.5
    rnd 2
    local y=$(( 145 + 20 * R ))
    act "object set pick $y"; click_at 100 $y
}
a_select() { view_point; act "select $P"; click_at $P; }
a_drag() {
    local p q axis=""
    view_point; p=$P; view_point; q=$P
    rnd 3
    case $R in 0) axis=x ;; 1) axis=y ;; esac
    act "drag $p -> $q ${axis:+holding $axis}"
    move_to $p
    [ -z "$axis" ] || { HELD_KEYS=$axis; xdotool keydown $axis; }
    xdotool mousedown 1
    for _ in 1 2 3; do
        sleep 0.2
        nudge $(( RANDOM % 81 - 40 )) $(( RANDOM % 81 - 40 ))
    done
    point_to $q; sleep 0.2
    xdotool mouseup 1
    [ -z "$axis" ] || { xdotool keyup $axis; HELD_KEYS=""; }
}
# The Scatter sheet's check box, flipped on its sheet; while it is on, the clicks and drags of
# "Edit objects" plant trees (with Left Shift held: remove them) instead of picking objects.
flip_scatter() {
    click_at ${TABS[3]}; TAB=3; sleep 0.3
    click_at $SCATTER_BOX; SCATTER=$(( 1 - SCATTER ))
}
a_scatter() {
    local p q shift=""
    [ "$SCATTER" = 1 ] || { act "scatter on"; flip_scatter; sleep 0.3; }
    view_point; p=$P; view_point; q=$P
    rnd 3; [ $R = 0 ] && shift=Shift_L
    rnd 2
    if [ $R = 0 ]; then
        act "scatter click $p ${shift:+holding $shift}"
        move_to $p
        [ -z "$shift" ] || { HELD_KEYS=$shift; xdotool keydown $shift; }
        xdotool click 1
    else
        act "scatter drag $p -> $q ${shift:+holding $shift}"
        move_to $p
        [ -z "$shift" ] || { HELD_KEYS=$shift; xdotool keydown $shift; }
        xdotool mousedown 1; sleep 0.2
        point_to $q; sleep 0.2
        xdotool mouseup 1
    fi
    [ -z "$shift" ] || { xdotool keyup $shift; HELD_KEYS=""; }
}
a_scatter_off() { [ "$SCATTER" = 1 ] || return; act "scatter off"; flip_scatter; }
a_deselect() { act "key c"; xdotool key c; }
a_anywhere() { local x=$(( 12 + RANDOM % 1000 )) y=$(( 30 + RANDOM % 726 )); act "click anywhere $x $y"; click_at $x $y; }
a_undo_key() { act "ctrl+z"; xdotool key ctrl+z; }
a_redo_key() { act "ctrl+shift+z"; xdotool key ctrl+shift+z; }
a_undo_button() { act "undo button"; click_at $UNDO; }
a_redo_button() { act "redo button"; click_at $REDO; }
a_ambient() { act "ambient light"; click_at $AMBIENT; }
a_view_mode() { act "key r"; xdotool key r; }
a_hide_gui() { act "key h twice"; xdotool key h; sleep 0.6; xdotool key h; }
a_boxes() { [ "$TAB" = 0 ] || return; act "page boxes"; click_at $SHOW_BOXES; }
# Flying and looking take the camera anywhere, under the ground too, where strokes and clicks
# find nothing: "Walk" puts it back behind the player, looking down at the ground, and the mode
# button brings the mode back with the camera where it now is.
a_home() {
    local m
    for m in "${MODE_BUTTONS[@]}"; do
        set -- $m
        [ "$3" = "$MODE" ] || continue
        act "home (walk, then $MODE)"
        click_at ${MODE_BUTTONS[0]% *}; sleep 0.4
        click_at $1 $2
        MODE_CLICKS=$((MODE_CLICKS + 2))
        return
    done
}
a_save() {
    act "save"
    click_at ${TABS[0]}; TAB=0; sleep 0.4
    click_at $SAVE
    SAVES=$((SAVES + 1))
}

# Weighted actions per mode: "name weight ...". Undo is rarer than the edits, so that edits
# add up in the saved world (every mode's undo also takes back strokes).
declare -A PLAN
PLAN[walk]="mode 6 tab 2 bar 3 walk_click 14 look 6 fly 2 undo_key 1 redo_key 1 undo_button 1 redo_button 1 ambient 1 view_mode 1 hide_gui 1 anywhere 3 save 1 boxes 1"
PLAN[heights]="mode 6 home 4 tab 2 bar 5 stroke 16 drag_stroke 3 fly 8 look 5 undo_key 1 redo_key 1 undo_button 1 redo_button 1 ambient 1 view_mode 1 anywhere 3 save 1 boxes 1"
PLAN[texture]="mode 6 home 4 tab 2 bar 5 layer 3 stroke 16 drag_stroke 3 fly 8 look 5 undo_key 1 redo_key 1 undo_button 1 redo_button 1 ambient 1 anywhere 3 save 1"
PLAN[objects]="mode 6 home 3 tab 2 insert 6 object_set 1 select 10 drag 8 deselect 2 scatter 4 scatter_off 2 fly 6 look 4 undo_key 2 redo_key 2 undo_button 1 redo_button 1 ambient 1 anywhere 4 save 1"

pick_action() {
    local -a plan=(${PLAN[$MODE]})
    local total=0 i r
    for (( i = 1; i < ${#plan[@]}; i += 2 )); do total=$(( total + plan[i] )); done
    rnd $total; r=$R
    for (( i = 0; i < ${#plan[@]}; i += 2 )); do
        r=$(( r - plan[i + 1] ))
        [ $r -lt 0 ] && { ACTION=${plan[i]}; return; }
    done
}

rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print 0 }'; }

# Checks that the saved world's files are whole.
check_saved_files() {
    [ "$(stat -c %s "$MEDIA/mapa.bin")" = $(( 2 * WORLD_W * WORLD_H )) ] || fail "saved mapa.bin is $(stat -c %s "$MEDIA/mapa.bin") bytes"
    [ "$(identify -format '%w %h' "$MEDIA/terrain.png" 2>/dev/null)" = "$WORLD_W $WORLD_H" ] ||
        fail "saved terrain.png is not a $WORLD_W x $WORLD_H image"
    [ "$(tail -c 64 "$MEDIA/scene.xml" | tr -d ' \n\r\t' | tail -c 8)" = "</scene>" ] || fail "saved scene.xml is not a whole scene"
    ! ls "$MEDIA" | grep -q '\.tmp-' || fail "a save left temporary files in Media/"
}

log "soak run: $MINUTES minutes, seed $SEED, world $WORLD, display $DISPLAY"
brush_at_zero
start_editor
answer_dialog Accept
WINDOW=$(wait_window "$EDITOR_TITLE" 120) || fail "no render window"
# Keys go to the focused window (a desktop's window manager would focus the new window).
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
wait_ready 300
log "editor ready (pid $EDITOR_PID), driving it"

(
    while kill -0 "$EDITOR_PID" 2>/dev/null; do
        echo "$(date +%s) $(rss_kib "$EDITOR_PID")"
        sleep 5
    done
) > "$OUT/memory.txt" &
SAMPLER_PID=$!

# The strengths start at 0, where strokes change nothing: the height and paint bars are given
# a raising strength and a size before the random input takes over.
MODE=heights; act "mode heights, bars"; click_at ${MODE_BUTTONS[1]% *}; sleep 0.5; drag_bar 172 200; drag_bar 124 90
MODE=texture; TAB=1; act "mode texture, bars"; click_at ${MODE_BUTTONS[2]% *}; sleep 0.5; drag_bar 226 220; drag_bar 178 90
MODE_CLICKS=2

START=$(date +%s)
END=$(( START + MINUTES * 60 ))
ACTIONS=0; SAVES=0
NEXT_REPORT=$(( START + 60 ))
while [ "$(date +%s)" -lt "$END" ]; do
    pick_action
    "a_$ACTION"
    ACTIONS=$((ACTIONS + 1))
    pause
    if ! alive; then
        wait "$EDITOR_PID"; status=$?; EDITOR_PID=""
        for f in stdout.txt stderr.txt Ogre.log; do cp "$WORLD/$f" "$OUT/" 2>/dev/null; done
        tail -25 "$OUT/actions.log" >&2
        tail -20 "$OUT/stderr.txt" >&2
        fail "the editor ended during the run (status $status) after $ACTIONS actions, $(( $(date +%s) - START )) s"
    fi
    if [ "$(date +%s)" -ge "$NEXT_REPORT" ]; then
        # Keep copies of the editor's logs as the run goes: they explain a crash.
        for f in stdout.txt stderr.txt Ogre.log; do cp "$WORLD/$f" "$OUT/" 2>/dev/null; done
        log "$(( ($(date +%s) - START) / 60 )) min: $ACTIONS actions, $SAVES saves, mode $MODE, resident $(( $(rss_kib "$EDITOR_PID") / 1024 )) MiB"
        NEXT_REPORT=$(( NEXT_REPORT + 60 ))
    fi
done

# Memory: the median of the first minute after the warm-up against the median of the last minute.
WARMUP=$(( MINUTES >= 10 ? 180 : MINUTES * 60 * 3 / 10 ))
base=$(awk -v a=$(( START + WARMUP )) -v b=$(( START + WARMUP + 60 )) '$1 >= a && $1 < b { print $2 }' "$OUT/memory.txt" | median)
last=$(awk -v a=$(( END - 60 )) '$1 >= a { print $2 }' "$OUT/memory.txt" | median)
peak=$(awk '{ print $2 }' "$OUT/memory.txt" | sort -n | tail -1)
first=$(head -1 "$OUT/memory.txt" | cut -d' ' -f2)
log "resident memory: at start $(( first / 1024 )) MiB, after warm-up $(( base / 1024 )) MiB, last minute $(( last / 1024 )) MiB, peak $(( peak / 1024 )) MiB"
growth=$(awk -v a="$base" -v b="$last" 'BEGIN { printf "%.1f", (a > 0 ? (b - a) * 100 / a : 0) }')
log "growth after the warm-up: $growth % ($ACTIONS actions, $SAVES saves)"

# Quit the way a user does: save, then Escape (the first closes the save's message); then open
# the saved world again.
a_save
sleep 3
check_saved_files
map_bytes=$(cmp -l "$MEDIA/mapa.bin" "$OUT/start-mapa.bin" | wc -l)
layer_pixels=$(compare -metric AE "$MEDIA/terrain.png" "$OUT/start-terrain.png" null: 2>&1 | cut -d' ' -f1)
log "the run changed $map_bytes bytes of mapa.bin; terrain.png differs from the start's by $layer_pixels pixels"
# A long run strokes the ground many times: none left in the map means the input missed it.
[ "$MINUTES" -lt 15 ] || [ "$map_bytes" -gt 0 ] || fail "no height stroke reached the map"
[ "$MINUTES" -lt 15 ] || [ "$layer_pixels" -gt 0 ] || fail "no paint stroke reached the layer image"
# Each mode button prints the mode's name (start-up prints "Walk" once): clicks that did not
# arrive mean the pointer the editor sees went out of step with the one the script moves.
mode_lines=$(( $(grep -c -E '^(Walk|Edit map|Edit texture|Edit objects) $' "$WORLD/stdout.txt") - 1 ))
log "$mode_lines of $MODE_CLICKS mode-button clicks arrived"
[ $(( mode_lines * 10 )) -ge $(( MODE_CLICKS * 9 )) ] ||
    fail "only $mode_lines of $MODE_CLICKS mode-button clicks arrived: the script's pointer and the editor's went out of step"
escape_to_quit
wait_exit 60
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
kill "$SAMPLER_PID" 2>/dev/null; SAMPLER_PID=""
for f in stdout.txt stderr.txt Ogre.log; do cp "$WORLD/$f" "$OUT/first-$f"; done

brush_at_zero
start_editor
answer_dialog Accept
WINDOW=$(wait_window "$EDITOR_TITLE" 120) || fail "the saved world did not open (no render window)"
wait_ready 300
sleep 3
alive || fail "the editor ended right after opening the saved world"
escape_to_quit
wait_exit 60
[ "$EXIT_STATUS" -eq 0 ] || fail "the editor on the saved world ended with status $EXIT_STATUS"
log "the saved world opened again"

awk -v g="$growth" 'BEGIN { exit !(g > 10) }' && fail "resident memory grew by $growth % after the warm-up"
log "PASS"
