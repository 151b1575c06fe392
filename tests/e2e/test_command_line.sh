#!/usr/bin/env bash
# The editor's command line as a user meets it, and its window's title. --help and --version
# print and exit 0; an unknown option, a missing folder, a folder without a world and two
# folders get one line on standard error and status 2 with no window and no log; ./run --help
# prints its own usage. Started from another folder on WORLD_DIR, the window is titled
# "<world> - World Editor"; a stroke puts a '*' in front, Ctrl+Z back to the saved state takes it
# away, Ctrl+Shift+Z brings it back and Ctrl+S saves (the '*' goes, the heightmap changed).
source "$(dirname "$0")/lib.sh"
elsewhere=$WORLD/elsewhere; mkdir -p "$elsewhere" "$WORLD/not-a-world"

out=$(cd "$elsewhere" && "$EDITOR" --help) || fail "--help ended with status $?"
grep -q "^usage: world-editor" <<<"$out" || fail "--help printed no usage: $out"
grep -q "XDG_CONFIG_HOME" <<<"$out" || fail "--help does not say where settings go"
out=$("$EDITOR" --version) || fail "--version ended with status $?"
[[ $out =~ ^world-editor\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed \"$out\""
out=$(bash "$SOURCE_DIR/run" --help) || fail "./run --help ended with status $?"
grep -q "^usage: ./run" <<<"$out" || fail "./run --help printed no usage"

check_refused() {   # expected-words args...
    local words=$1 status=0; shift
    (cd "$elsewhere" && timeout 20 "$EDITOR" "$@") >"$WORLD/out.txt" 2>"$WORLD/err.txt" || status=$?
    [ "$status" -eq 2 ] || fail "editor $* ended with status $status, not 2"
    [ "$(wc -l <"$WORLD/err.txt")" -eq 1 ] || fail "editor $* said more than one line: $(cat "$WORLD/err.txt")"
    grep -q "$words" "$WORLD/err.txt" || fail "editor $* said: $(cat "$WORLD/err.txt")"
    [ -z "$(ls "$elsewhere")" ] || fail "editor $* left files in the current folder: $(ls "$elsewhere")"
    [ ! -e "$WORLD/not-a-world/Ogre.log" ] || fail "editor $* opened the engine"
}
check_refused "unknown option" --bogus
check_refused "no such world folder" "$WORLD/missing"
check_refused "not a world folder" "$WORLD/not-a-world"
check_refused "one world folder at a time" "$WORLD" "$WORLD/not-a-world"
xdotool search --name "World Editor" >/dev/null 2>&1 && fail "a window opened for a refused command line"

# The world opened from another folder; its title.
name=$(basename "$WORLD")
"$XCLOSE" --intern || fail "no X server"
(cd "$elsewhere" && exec "$EDITOR" "$WORLD" >"$WORLD/stdout.txt" 2>"$WORLD/stderr.txt") &
EDITOR_PID=$!
answer_dialog Accept
window=$(wait_window "$EDITOR_TITLE" 60) || fail "no window titled \"<world> - World Editor\""
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_ready
title() { xdotool getwindowname "$window"; }
expect_title() {
    for _ in $(seq 25); do [ "$(title)" = "$1" ] && return 0; sleep 0.2; done
    fail "the title is \"$(title)\", not \"$1\" ($2)"
}
expect_title "$name - World Editor" "at start"
[ -f "$WORLD/Ogre.log" ] || fail "the world folder has no Ogre.log"
print_screen >/dev/null
cp "$(ls -t "$WORLD"/screenshot*.jpg | head -1)" "$ARTIFACTS/command-line-start.jpg"

xdotool mousemove --window "$window" 98 13 click 1; sleep 1   # Edit heights
xdotool mousemove --window "$window" 600 600; sleep 0.5; xdotool click 1; sleep 1
expect_title "*$name - World Editor" "after a stroke"
xdotool key ctrl+z; expect_title "$name - World Editor" "undone back to the saved state"
xdotool key ctrl+shift+z; expect_title "*$name - World Editor" "redone"
cmp -s "$WORLD/Media/mapa.bin" "$BUILD_DIR/media/seed/mapa.bin" || fail "the heightmap changed before a save"
xdotool key ctrl+s; expect_title "$name - World Editor" "after Ctrl+S"
cmp -s "$WORLD/Media/mapa.bin" "$BUILD_DIR/media/seed/mapa.bin" && fail "Ctrl+S did not save the stroke"

escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
