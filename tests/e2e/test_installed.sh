#!/usr/bin/env bash
# The installed editor, as a user of the desktop starts it: installed into a fresh prefix, started
# from / with no argument, it opens the default world it makes in $XDG_DATA_HOME from the
# installed media, keeps its render settings and editor.cfg in $XDG_CONFIG_HOME/world-editor and
# its logs in $XDG_STATE_HOME/world-editor, and reads nothing from the checkout or the build.
# A stroke and Ctrl+S save into the default world; the next start opens it again.
source "$(dirname "$0")/lib.sh"
prefix=$WORLD/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$WORLD/install.txt" 2>&1 || fail "cmake --install failed: $(tail -3 "$WORLD/install.txt")"
default=$XDG_DATA_HOME/world-editor/worlds/default
config=$XDG_CONFIG_HOME/world-editor; state=$XDG_STATE_HOME/world-editor

start_installed() {
    "$XCLOSE" --intern || fail "no X server"
    (cd / && exec "$prefix/bin/world-editor" >>"$WORLD/stdout.txt" 2>>"$WORLD/stderr.txt") &
    EDITOR_PID=$!
}
start_installed
if [ ! -f "$config/ogre.cfg" ]; then
    dialog=$(wait_window "Rendering Settings" 30) || fail "the configuration dialog did not appear"
    sleep 0.5; xdotool mousemove --window "$dialog" 433 353 click 1
fi
window=$(wait_window "default - World Editor" 60) || fail "no window titled \"default - World Editor\""
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_ready

for f in mapa.bin terrain.png scene.xml; do
    cmp -s "$default/Media/$f" "$prefix/share/world-editor/media/seed/$f" || fail "the default world's $f is not the installed one"
done
[ -f "$config/ogre.cfg" ] && [ -f "$config/editor.cfg" ] && [ -f "$config/resources.cfg" ] ||
    fail "the settings are not in $config: $(ls "$config" 2>/dev/null)"
[ -f "$state/Ogre.log" ] && [ -f "$state/MyGUI.log" ] || fail "the logs are not in $state: $(ls "$state" 2>/dev/null)"
for f in ogre.cfg editor.cfg plugins.cfg resources.cfg Ogre.log; do
    [ ! -e "$default/$f" ] || fail "the installed editor wrote $f into the world folder"
done
grep -q "$SOURCE_DIR\|$BUILD_DIR" "$config/resources.cfg" "$config/plugins.cfg" &&
    fail "the installed editor's resources point into the checkout or the build"
grep -q "$SOURCE_DIR/\|$BUILD_DIR/" "$state/Ogre.log" && fail "the installed editor read from the checkout or the build: $(grep -m1 "$SOURCE_DIR/\|$BUILD_DIR/" "$state/Ogre.log")"

xdotool mousemove --window "$window" 98 13 click 1; sleep 1   # Edit heights
xdotool mousemove --window "$window" 600 600; sleep 0.5; xdotool click 1; sleep 1
xdotool key ctrl+s
for _ in $(seq 100); do [ "$(xdotool getwindowname "$window")" = "default - World Editor" ] && break; sleep 0.2; done
sleep 0.5; xdotool key Escape; sleep 0.5   # the "Saved" message
cmp -s "$default/Media/mapa.bin" "$prefix/share/world-editor/media/seed/mapa.bin" && fail "Ctrl+S did not save into the default world"
escape_to_quit
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the installed editor with status $EXIT_STATUS"

cp "$default/Media/mapa.bin" "$WORLD/saved.bin"
start_installed
window=$(wait_window "default - World Editor" 60) || fail "the second start opened no window"
sleep 3
cmp -s "$default/Media/mapa.bin" "$WORLD/saved.bin" || fail "the second start changed the default world"
escape_to_quit
wait_exit 30
echo "PASS"
