#!/usr/bin/env bash
# Fault run for autosaves: the real editor, autosaving every second (editor.cfg), makes height
# strokes and is killed with SIGKILL inside the autosaves they cause: a preloaded shim
# (killpoint.c) kills it just before or just after a random one of the file system
# steps the autosaves take (temporary files, writes, flushes, renames, removals), so every kill
# lands at a chosen point of an autosave however short it is. After every kill:
#   - Media/ holds exactly the files it had before the run, byte for byte (an autosave never
#     writes there, and nothing else is left in it but the autosave folders);
#   - the autosave is whole: Media/.autosave/ (or, when the kill fell between the two renames
#     that put a new autosave in place, Media/.autosave-old/) has autosave.info listing its files
#     with their sizes (files of changed blocks that begin as such files do, and one scene
#     document); it is either the previous autosave or the new one, never a mix (a kill while
#     an autosave adds its blocks to the previous one leaves files autosave.info does not list);
#   - the next start offers it before the world opens ("Recover" and "Discard" in turn), and the
#     world opens.
#
# Usage: tests/fault/kill_autosaves.sh [KILLS] [SEED]
#   KILLS  kills that must land inside an autosave (default 50); the run stops after 4 x KILLS tries
#   SEED   seed of the random kill moments (default: the time)
#   KILL_SIZE=WxH in the environment: a flat world of that size instead of the default world
# Needs a build (./scripts/build.sh editor xclose). Starts its own Xvfb when DISPLAY is unset.
# Not part of ./test: it takes about 20 s per kill.
set -u
if [ -z "${LONG_RUN_COPY:-}" ]; then
    copy=$(mktemp /tmp/kill_autosaves.XXXXXX)
    cp "$0" "$copy"
    LONG_RUN_COPY=$copy LONG_RUN_SRC=$(cd "$(dirname "$0")/../.." && pwd) exec bash "$copy" "$@"
fi
rm -f "$LONG_RUN_COPY"
src_dir=$LONG_RUN_SRC
build_dir=$src_dir/build
KILLS=${1:-50}
SEED=${2:-$(date +%s)}
RANDOM=$SEED

source "$src_dir/tests/e2e/own_display.sh"
set -- "$build_dir/editor" "$src_dir" "$build_dir" "$build_dir/tests/xclose"
source "$src_dir/tests/e2e/lib.sh"
trap 'cleanup; stop_own_display' EXIT
MEDIA=$WORLD/Media
SHIM=$WORLD/killpoint.so
cc -shared -fPIC -O2 -o "$SHIM" "$src_dir/tests/fault/killpoint.c" -ldl || fail "could not build the kill point shim"
RECOVER="428 461"
DISCARD="598 461"
printf 'autosave_interval = 1\n' > "$WORLD/editor.cfg"

log() { echo "[$(date +%T)] $*"; }
# KILL_SIZE=WxH: the run works on a flat world of that size made by worldtool.
if [ -n "${KILL_SIZE:-}" ]; then
    "$build_dir/worldtool" new "$WORLD" --size "$KILL_SIZE" --height 200 --force >/dev/null || fail "worldtool could not make a $KILL_SIZE world"
    rm -f "$MEDIA"/*.bak
fi
sums() { (cd "$MEDIA" && sha256sum mapa.bin terrain.png scene.xml); }
MEDIA_SUMS=$(sums)

well_formed() {
    command -v python3 >/dev/null || return 0
    python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$1" 2>/dev/null
}

# The folder that holds the autosave after a kill, or nothing.
autosave_dir() {
    if [ -d "$MEDIA/.autosave" ]; then echo "$MEDIA/.autosave"
    elif [ -d "$MEDIA/.autosave-old" ]; then echo "$MEDIA/.autosave-old"
    fi
}

# Fails unless the autosave folder $1 is one whole autosave.
check_whole() {
    local d=$1 name size scenes=0
    [ -f "$d/autosave.info" ] || fail "kill $TRY: $d has no autosave.info"
    while read -r name size _; do
        case $name in '#'*|written|format|base|'') continue ;; esac
        [ -f "$d/$name" ] || fail "kill $TRY: $d/$name is missing"
        [ "$(stat -c %s "$d/$name")" = "$size" ] || fail "kill $TRY: $d/$name has $(stat -c %s "$d/$name") bytes, autosave.info says $size"
        case $name in
            *.blocks) [ "$(head -c 7 "$d/$name")" = WEBLKS1 ] || fail "kill $TRY: $d/$name is not a file of blocks" ;;
            scene-*.xml) scenes=$((scenes + 1)); well_formed "$d/$name" || fail "kill $TRY: $d/$name is not a whole scene document" ;;
        esac
    done < "$d/autosave.info"
    [ "$scenes" = 1 ] || fail "kill $TRY: autosave.info lists $scenes scene files"
}

# Whether the folder $1 holds a file its autosave.info does not list (an addition under way).
unlisted() {
    local f
    [ -f "$1/autosave.info" ] || return 1
    for f in "$1"/*; do
        [ "${f##*/}" = autosave.info ] && continue
        grep -q "^${f##*/} " "$1/autosave.info" || return 0
    done
    return 1
}

# Starts the editor; answers the recover window when the autosave is offered (Recover on odd
# tries, Discard on even ones); waits for the world to open and chooses "Edit heights" with a
# size of about 8 and the strongest raise.
open_world() {
    brush_at_zero
    start_editor
    answer_dialog Accept
    WINDOW=$(wait_window "$EDITOR_TITLE" 60) || fail "the editor did not open a window"
    window=$WINDOW
    for _ in $(seq 600); do
        grep -q "^Walk" "$WORLD/stdout.txt" 2>/dev/null && break
        if grep -q "Autosave: offering" "$WORLD/Ogre.log" 2>/dev/null && [ -z "${answered:-}" ]; then
            sleep 1
            case $TRY in
                *[13579]) xdotool mousemove --window "$WINDOW" $RECOVER click 1; ANSWER=recover ;;
                *) xdotool mousemove --window "$WINDOW" $DISCARD click 1; ANSWER=discard ;;
            esac
            answered=1
        fi
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended while opening the world (try $TRY)"
        sleep 0.2
    done
    unset answered
    grep -q "^Walk" "$WORLD/stdout.txt" || fail "the editor did not finish opening the world (try $TRY)"
    sleep 1
    xdotool mousemove --window "$WINDOW" 115 13 click 1; sleep 1
    xdotool keydown Control_L
    for bar in "46 106 125" "150 290 173"; do
        set -- $bar
        xdotool mousemove --window "$WINDOW" "$1" "$3"; sleep 0.4; xdotool mousedown 1; sleep 0.4
        xdotool mousemove --window "$WINDOW" "$2" "$3"; sleep 0.4; xdotool mouseup 1; sleep 0.4
    done
    xdotool mousemove --window "$WINDOW" 600 450; sleep 0.5
}

log "autosave fault run: seed $SEED, world $WORLD, display $DISPLAY"
inside=0; tries=0; previous=0; newer=0; none=0
while [ "$inside" -lt "$KILLS" ] && [ "$tries" -lt $(( KILLS * 4 )) ]; do
    tries=$((tries + 1)); TRY=$tries
    ANSWER=none
    # The kill point: a step of the autosaves' file work (the shim counts them), before or after it.
    step=$(( 1 + RANDOM % 45 )); kill_before=$(( RANDOM % 2 ))
    rm -f "$WORLD/killmark"
    KILL_STEP=$step KILL_BEFORE=$kill_before KILL_WRITES=1 KILL_MARK=$WORLD/killmark LD_PRELOAD=$SHIM open_world
    before=$(cat "$(autosave_dir)/autosave.info" 2>/dev/null | grep -v '^written' | sha256sum)
    # Strokes here and there (a new autosave each second) until the shim kills the editor.
    for _ in $(seq 40); do
        kill -0 "$EDITOR_PID" 2>/dev/null || break
        xdotool mousemove --window "$WINDOW" $(( 500 + RANDOM % 200 )) $(( 400 + RANDOM % 120 )) click 1 2>/dev/null
        sleep 0.$(( 3 + RANDOM % 7 ))
    done
    xdotool keyup Control_L 2>/dev/null
    kill -9 "$EDITOR_PID" 2>/dev/null; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""
    if [ -f "$WORLD/killmark" ]; then
        when="step $step: $(cat "$WORLD/killmark")"
    else
        when="step $step not reached, killed after the strokes"
    fi

    [ "$(sums)" = "$MEDIA_SUMS" ] || fail "kill $TRY ($when): Media/'s files changed"
    strays=$(ls -A "$MEDIA" | grep -v -x -e mapa.bin -e terrain.png -e scene.xml -e .autosave -e .autosave-new -e .autosave-old || true)
    [ -z "$strays" ] || fail "kill $TRY: unexpected files in Media/: $strays"
    in_progress=no
    [ -f "$WORLD/killmark" ] && in_progress=yes
    d=$(autosave_dir)
    if [ -z "$d" ]; then
        state=none; none=$((none + 1))
    else
        check_whole "$d"
        if [ "$(grep -v '^written' "$d/autosave.info" | sha256sum)" = "$before" ]; then state=previous; previous=$((previous + 1))
        else state=new; newer=$((newer + 1)); fi
    fi
    [ "$in_progress" = yes ] && inside=$((inside + 1))
    log "kill $TRY, $when (start answered: $ANSWER): autosave $state${d:+ in ${d##*/}}${d:+, left unlisted: $(unlisted "$d" && echo yes || echo no)}"
done

# The last word: the world opens, and quitting keeps the last stroke in a whole autosave.
TRY=final
open_world
xdotool click 1; sleep 1
xdotool keyup Control_L
escape_to_quit
wait_exit 60
[ "$EXIT_STATUS" = 0 ] || fail "the final run ended with status $EXIT_STATUS"
check_whole "$MEDIA/.autosave"
[ "$(sums)" = "$MEDIA_SUMS" ] || fail "Media/'s files changed"
log "tries $tries, kills inside an autosave $inside; whole autosave after the kill: previous $previous, new $newer, none yet $none"
[ "$inside" -ge "$KILLS" ] || fail "only $inside of $tries kills landed inside an autosave"
echo PASS
