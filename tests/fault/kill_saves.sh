#!/usr/bin/env bash
# Fault run: the real editor is killed with SIGKILL while "Save map and scene" is writing the
# world, at a chosen step of the save's file work: a preloaded shim (killpoint.c) kills it just
# before or just after a random one of them (temporary files, writes, flushes, links, renames). After every kill each file in Media/ must be whole, either the version it
# had before the save or the one the save writes; the files must all be of one save, or the save's
# journal (Media/.save-journal) must be there, and then the next start completes the save; and
# the editor must open the world again.
#
# Usage: tests/fault/kill_saves.sh [KILLS] [SEED]
#   KILLS  kills that must land inside a save (default 50); the run stops after 4 x KILLS tries
#   SEED   seed of the random kill moments (default: the time)
# Needs a build (./scripts/build.sh editor xclose). Starts its own Xvfb when DISPLAY is unset.
# Not part of ./test: it takes about 15 s per kill.
#
# A save writes the heightmap back as it was loaded (the editor refuses a file of any other
# length), so old and new mapa.bin are the same bytes and anything else is a torn file. The other
# two are given bytes the save will not write back before each start: terrain.png is re-encoded
# by ImageMagick (same pixels, other bytes) and scene.xml is indented with tabs (the scene saver
# writes back every element and attribute, but indents with spaces). Then per file:
#   old  the bytes before the save;
#   new  terrain.png: a PNG with the old pixels; scene.xml: a whole XML document ending in
#        </scene>, with no line indented by a tab;
#   anything else is a torn file and fails the run.
# A kill "landed inside a save" when the shim killed it (or it left a temporary file of the save
# behind, or some files old and others new).
set -u
# Run from a copy: bash reads a script as it goes, and a checkout changing under a long run (an
# edit, a rebase) would break it half-way.
if [ -z "${LONG_RUN_COPY:-}" ]; then
    copy=$(mktemp /tmp/kill_saves.XXXXXX)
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
SAVE_BUTTON="140 241"   # "Save map and scene" on the tool window's first sheet, window coordinates

log() { echo "[$(date +%T)] $*"; }

# Starts the editor on the world and waits until its start-up is over (it reports walk mode).
open_world() {
    start_editor
    answer_dialog Accept
    WINDOW=$(wait_window "$EDITOR_TITLE" 60) || fail "the editor did not open the world (no render window)"
    for _ in $(seq 300); do
        grep -q "^Walk" "$WORLD/stdout.txt" 2>/dev/null && break
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended while opening the world"
        sleep 0.2
    done
    grep -q "^Walk" "$WORLD/stdout.txt" || fail "the editor did not finish opening the world"
    sleep 1
    kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended right after opening the world"
}

save_clicks() { grep -c "Button hit - SaveToFile" "$WORLD/Ogre.log" 2>/dev/null || true; }

# Clicks "Save map and scene" and returns once the editor has logged the click (the save runs
# right after it, in the same frame).
click_save() {
    local before
    before=$(save_clicks)
    xdotool mousemove --window "$WINDOW" $SAVE_BUTTON click 1
    for _ in $(seq 2000); do
        [ "$(save_clicks)" -gt "$before" ] && return 0
        sleep 0.005
    done
    fail "the editor did not take the click on Save"
}

# Gives each file bytes that the next save replaces, and records what "old" and "new" look like.
dirty_files() {
    convert "$MEDIA/terrain.png" -define png:compression-level=$(( RANDOM % 3 + 1 )) "$MEDIA/terrain.png.in"
    mv "$MEDIA/terrain.png.in" "$MEDIA/terrain.png"
    sed -i 's/^    /\t/' "$MEDIA/scene.xml"
    cp "$MEDIA/mapa.bin" "$WORLD/new-mapa.bin"
    OLD_MAP=$(sha256sum < "$MEDIA/mapa.bin")
    OLD_LAYERS=$(sha256sum < "$MEDIA/terrain.png")
    OLD_SCENE=$(sha256sum < "$MEDIA/scene.xml")
    LAYER_PIXELS=$(identify -format '%#' "$MEDIA/terrain.png")
}

# An XML document that parses (checked when python3 is there; the closing tag is checked anyway).
well_formed() {
    command -v python3 >/dev/null || return 0
    python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$1" 2>/dev/null
}

# Prints "old", "new" or "torn: why" for one file.
state_of() {
    local f=$MEDIA/$1 sum
    [ -f "$f" ] || { echo "torn: missing"; return; }
    sum=$(sha256sum < "$f")
    case $1 in
        mapa.bin)
            [ "$sum" = "$OLD_MAP" ] && { echo old; return; }
            cmp -s "$f" "$WORLD/new-mapa.bin" && { echo new; return; }
            echo "torn: $(stat -c %s "$f") bytes, neither version" ;;
        terrain.png)
            [ "$sum" = "$OLD_LAYERS" ] && { echo old; return; }
            [ "$(identify -format '%#' "$f" 2>/dev/null)" = "$LAYER_PIXELS" ] && { echo new; return; }
            echo "torn: not a PNG with the layer pixels ($(stat -c %s "$f") bytes)" ;;
        scene.xml)
            [ "$sum" = "$OLD_SCENE" ] && { echo old; return; }
            if [ "$(tail -c 64 "$f" | tr -d ' \n\r\t' | tail -c 8)" = "</scene>" ] && well_formed "$f" &&
               ! grep -q "$(printf '^\t')" "$f"; then
                echo new; return
            fi
            echo "torn: $(stat -c %s "$f") bytes, not a whole scene" ;;
    esac
}

mtimes() { stat -c '%n %.9Y' "$MEDIA"/* | sort; }

# One save seen to its end: how long it takes (from the logged click to the last file written)
# and which files it writes.
calibrate() {
    local start before end
    TRY=calibration
    dirty_files
    open_world
    before=$(mtimes)
    click_save
    start=$(date +%s%N)
    end=$start
    for _ in $(seq 400); do
        sleep 0.01
        if [ "$(mtimes)" != "$before" ] && ! ls "$MEDIA" | grep -q '\.tmp-'; then
            end=$(date +%s%N)
            before=$(mtimes)
            # Quiet for half a second: the save is over.
            sleep 0.5
            [ "$(mtimes)" = "$before" ] && break
        fi
    done
    SAVE_MS=$(( (end - start) / 1000000 ))
    SAVED=""
    for name in mapa.bin terrain.png scene.xml; do
        s=$(state_of $name)
        case $s in
            new) SAVED="$SAVED $name" ;;
            old) ;;
            *) fail "$name after a whole save: $s" ;;
        esac
    done
    [ -n "$SAVED" ] || fail "a whole save changed no file"
    kill -9 "$EDITOR_PID"; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""
    # Kill moments are spread over the save and a little past it.
    WINDOW_MS=$(( SAVE_MS * 13 / 10 + 20 ))
    log "a whole save takes about $SAVE_MS ms and writes:$SAVED"
}

log "fault run: seed $SEED, world $WORLD, display $DISPLAY"
# A layer image of noise takes the save long enough to encode (the default one compresses in a
# few milliseconds, less than the script needs to react): the kills have a save to land in.
convert "$MEDIA/terrain.png" -attenuate 2 +noise Uniform -type TrueColor "$MEDIA/terrain.png"
calibrate

inside=0; tries=0; leftovers=0
declare -A outcomes
while [ "$inside" -lt "$KILLS" ] && [ "$tries" -lt $(( KILLS * 4 )) ]; do
    tries=$((tries + 1)); TRY=$tries
    dirty_files
    # The kill point: a step of the save's file work on its thread (the shim counts them: temporary
    # files, flushes, links, renames, the journal), before or after it; a quarter of the tries count
    # every write as well, to fall inside a file being written.
    step=$(( 1 + RANDOM % 24 )); writes=0; kill_before=$(( RANDOM % 2 ))
    [ $(( RANDOM % 4 )) = 0 ] && { writes=1; step=$(( 1 + RANDOM % 400 )); }
    rm -f "$WORLD/killmark"
    KILL_PATH=Media/ KILL_STEP=$step KILL_WRITES=$writes KILL_BEFORE=$kill_before KILL_MARK=$WORLD/killmark \
        LD_PRELOAD=$SHIM open_world
    click_save
    for _ in $(seq 100); do
        kill -0 "$EDITOR_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [ -f "$WORLD/killmark" ]; then
        delay="at step $step ($(cat "$WORLD/killmark")),"
    else
        delay="step $step not reached, killed after the save,"
    fi
    kill -9 "$EDITOR_PID" 2>/dev/null
    wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""

    temps=$(ls "$MEDIA" | grep -c '\.tmp-' || true)
    strays=$(ls "$MEDIA" | grep -v -e '^mapa\.bin$' -e '^terrain\.png$' -e '^scene\.xml$' -e '\.tmp-' -e '\.bak$' || true)
    [ -z "$strays" ] || fail "kill $tries: unexpected files in Media/: $strays"
    states=""; olds=0; news=0
    for name in mapa.bin terrain.png scene.xml; do
        s=$(state_of $name)
        case $s in
            old) olds=$((olds + 1)) ;;
            new) news=$((news + 1)) ;;
            *) fail "kill $tries, $delay ms after the click: $name is $s (seed $SEED)" ;;
        esac
        states="$states $name=${s%%:*}"
    done
    saved_count=$(echo $SAVED | wc -w)
    # Files the save writes back unchanged (the heightmap) are both old and new; the others tell
    # which save the world is of.
    for name in mapa.bin terrain.png scene.xml; do
        case " $SAVED " in *" $name "*) ;; *) [[ "$states" == *"$name=old"* ]] && olds=$((olds - 1)) ;; esac
    done
    if [ -f "$MEDIA/.save-journal" ]; then
        # Killed between two renames: the next start must complete the save.
        TRY=$tries-completion
        open_world
        kill -9 "$EDITOR_PID"; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""
        [ -f "$MEDIA/.save-journal" ] && fail "kill $tries: the next start left the interrupted save's journal"
        for name in $SAVED; do
            [ "$(state_of $name)" = new ] || fail "kill $tries: after the next start $name is $(state_of $name), not the interrupted save's"
        done
        grep -q "the last save was interrupted" "$WORLD/Ogre.log" || fail "kill $tries: the next start did not say it completed a save"
        states="$states (completed at the next start)"
        news=$saved_count
    elif [ "$news" -gt 0 ] && [ "$olds" -gt 0 ]; then
        fail "kill $tries: a mix of two saves without a journal:$states"
    fi
    if [ -f "$WORLD/killmark" ] || [ "$temps" -gt 0 ] || [[ "$states" == *completed* ]]; then
        inside=$((inside + 1)); where=inside
    elif [ "$news" -eq 0 ]; then where=before
    else where=after
    fi
    leftovers=$((leftovers + temps))
    outcomes[$where]=$(( ${outcomes[$where]:-0} + 1 ))
    log "kill $tries, $delay $where the save;$states; temporary files left: $temps"
    # Temporary files of a killed save stay for the next start to cope with.
done

# The last word: the editor opens the world the kills left, saves it whole, and no file of an
# interrupted save is left in Media/ afterwards.
TRY=final
dirty_files
open_world
click_save
sleep 3
escape_to_quit
wait_exit 30
final_temps=$(ls "$MEDIA" | grep '\.tmp-' || true)
for name in $SAVED; do
    [ "$(state_of $name)" = new ] || fail "the final save did not write $name whole: $(state_of $name)"
done

log "tries $tries, kills inside a save $inside, before ${outcomes[before]:-0}, after ${outcomes[after]:-0}"
log "torn or stray files: none; temporary files left by kills: $leftovers; left after the final save: $(echo $final_temps | wc -w)"
[ -z "$final_temps" ] || fail "temporary files of interrupted saves stay in Media/: $final_temps"
[ "$inside" -ge "$KILLS" ] || fail "only $inside of $tries kills landed inside a save"
echo "PASS"
