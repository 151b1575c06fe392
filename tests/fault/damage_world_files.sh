#!/usr/bin/env bash
# Fault run of the load paths: the real editor opens worlds whose files were damaged at random:
# each of mapa.bin, terrain.png and scene.xml cut at a random length, extended by random bytes,
# or with random bytes changed. For every case the editor must either
#   refuse: end with a failure status and a message naming the file (on standard error and in a
#           window of its own), having written nothing into Media/; or
#   open:   and when it could read the file only in part, say so in its window; then "Save map and
#           scene" must leave the last good backup: a file read in part is kept aside
#           ("<name>.damaged-<date>") and its backup stays the good one; a file read whole
#           (a changed height is still a height) becomes the backup of the save, as any file does.
#
# Usage: tests/fault/damage_world_files.sh [CASES] [SEED] [WxH]
#   (default 200 cases, seed: the time; WxH: a world of that size made by worldtool new instead of
#   the default world)
# Needs a build (./scripts/build.sh editor xclose). Starts its own Xvfb when DISPLAY is unset.
# Not part of ./test: it takes about 10 s a case.
set -u
if [ -z "${LONG_RUN_COPY:-}" ]; then
    copy=$(mktemp /tmp/damage_world_files.XXXXXX)
    cp "$0" "$copy"
    LONG_RUN_COPY=$copy LONG_RUN_SRC=$(cd "$(dirname "$0")/../.." && pwd) exec bash "$copy" "$@"
fi
rm -f "$LONG_RUN_COPY"
src_dir=$LONG_RUN_SRC
build_dir=$src_dir/build
CASES=${1:-200}
SEED=${2:-$(date +%s)}
SIZE=${3:-}
RANDOM=$SEED

source "$src_dir/tests/e2e/own_display.sh"
set -- "$build_dir/editor" "$src_dir" "$build_dir" "$build_dir/tests/xclose"
source "$src_dir/tests/e2e/lib.sh"
trap 'cleanup; stop_own_display; rm -rf "$GOOD"' EXIT
MEDIA=$WORLD/Media
FILES=(mapa.bin terrain.png scene.xml)
KINDS=(cut extend change)

log() { echo "[$(date +%T)] $*"; }

if [ -n "$SIZE" ]; then
    "$build_dir/worldtool" new "$WORLD" --size "$SIZE" --height 25 --force >/dev/null || fail "worldtool could not make a $SIZE world"
    rm -f "$MEDIA"/*.bak
fi

# The good world, with each file also as the backup of the last good save.
GOOD=$(mktemp -d /tmp/damage-good.XXXXXX)
for f in "${FILES[@]}"; do
    cp "$MEDIA/$f" "$GOOD/$f"
    cp "$MEDIA/$f" "$MEDIA/$f.bak"
done
media_sums() { (cd "$MEDIA" && find . -type f ! -path './.autosave*' -exec sha256sum {} + | sort -k2); }

# A random number of 0..max-1 from two draws of $RANDOM (max up to 2^30).
draw() { echo $(( ((RANDOM << 15) | RANDOM) % $1 )); }

damage() {
    local f=$MEDIA/$1 size n at
    size=$(stat -c %s "$f")
    case $2 in
        cut) n=$(draw "$size"); truncate -s "$n" "$f"; echo "cut at $n of $size bytes" ;;
        extend) n=$(( $(draw 5000) + 1 )); head -c "$n" /dev/urandom >> "$f"; echo "extended by $n bytes" ;;
        change)
            n=$(( $(draw 20) + 1 ))
            for _ in $(seq "$n"); do
                at=$(draw "$size")
                head -c 1 /dev/urandom | dd of="$f" bs=1 seek="$at" conv=notrunc status=none
            done
            echo "$n random bytes changed" ;;
    esac
}

# Waits until the editor is up (walk mode) or has ended; prints "open" or "ended".
wait_outcome() {
    for _ in $(seq 600); do
        grep -q "^Walk $" "$WORLD/stdout.txt" 2>/dev/null && { echo open; return; }
        if ! kill -0 "$EDITOR_PID" 2>/dev/null; then echo ended; return; fi
        # The configuration dialog comes first.
        if [ -z "${answered:-}" ] && xdotool search --name '^Rendering Settings$' >/dev/null 2>&1; then
            answered=1; answer_dialog Accept
        fi
        sleep 0.2
    done
    echo stuck
}

refused=0; reported=0; whole=0
declare -A by_outcome
for i in $(seq "$CASES"); do
    # A fresh world from the good files and backups.
    for f in "${FILES[@]}"; do cp "$GOOD/$f" "$MEDIA/$f"; cp "$GOOD/$f" "$MEDIA/$f.bak"; done
    rm -rf "$MEDIA"/*.damaged-* "$MEDIA/.autosave" "$MEDIA/.save-journal" "$WORLD/Ogre.log" "$WORLD/stdout.txt"
    file=${FILES[$(( RANDOM % 3 ))]}
    kind=${KINDS[$(( RANDOM % 3 ))]}
    what=$(damage "$file" "$kind")
    damaged_sum=$(sha256sum < "$MEDIA/$file")
    before=$(media_sums)

    answered=""
    start_editor
    outcome=$(wait_outcome)
    case $outcome in
        ended)
            wait_exit 10
            [ "$EXIT_STATUS" -ne 0 ] || fail "case $i ($file $what): the editor ended with status 0"
            grep -q "$file" "$WORLD/stderr.txt" || fail "case $i ($file $what): the message does not name $file: $(tail -5 "$WORLD/stderr.txt")"
            [ "$(media_sums)" = "$before" ] || fail "case $i ($file $what): a refused world was written to"
            # The message window, then closed as the user would.
            msg=""
            for _ in $(seq 25); do msg=$(xdotool search --name '^World editor: start-up failed$' 2>/dev/null | head -1); [ -n "$msg" ] && break; sleep 0.2; done
            [ -n "$msg" ] || fail "case $i ($file $what): no message window"
            xdotool search --name '^World editor: start-up failed$' 2>/dev/null | while read -r w; do xdotool windowkill "$w" 2>/dev/null; done
            refused=$((refused + 1)); result=refused ;;
        open)
            window=$(wait_window "$EDITOR_TITLE" 10) || fail "case $i: no render window"
            sleep 1
            told=no
            grep -q "Message shown: Scene file damaged" "$WORLD/Ogre.log" && told=yes
            save_world
            grep -q "World: saved" "$WORLD/Ogre.log" || fail "case $i ($file $what): the save failed: $(grep 'Save failed' "$WORLD/Ogre.log")"
            if [ "$told" = yes ]; then
                cmp -s "$MEDIA/$file.bak" "$GOOD/$file" || fail "case $i ($file $what): the save replaced the last good backup of a file read in part"
                aside=$(ls "$MEDIA/$file".damaged-* 2>/dev/null | head -1)
                [ -n "$aside" ] && [ "$(sha256sum < "$aside")" = "$damaged_sum" ] ||
                    fail "case $i ($file $what): the damaged file was not kept aside"
                reported=$((reported + 1)); result="opened, reported"
            else
                # Read whole: the save's backup is the file as it was, nothing of it lost.
                [ "$(sha256sum < "$MEDIA/$file.bak")" = "$damaged_sum" ] || fail "case $i ($file $what): the backup is not the file the save replaced"
                [ "$file" != mapa.bin ] || cmp -s "$MEDIA/mapa.bin" "$MEDIA/mapa.bin.bak" ||
                    fail "case $i ($file $what): the heightmap read whole was not saved as it was read"
                whole=$((whole + 1)); result="opened, read whole"
            fi
            escape_to_quit
            wait_exit 30 ;;
        *) fail "case $i ($file $what): the editor neither opened nor ended" ;;
    esac
    by_outcome["$file $kind: $result"]=$(( ${by_outcome["$file $kind: $result"]:-0} + 1 ))
    log "case $i: $file $what: $result"
done

log "seed $SEED, world ${SIZE:-default}, $CASES cases: refused $refused, opened and reported $reported, opened and read whole $whole"
for key in "${!by_outcome[@]}"; do echo "  $key: ${by_outcome[$key]}"; done | sort
echo "PASS"
