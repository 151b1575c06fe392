#!/usr/bin/env bash
# A fatal start-up error is reported on standard error with its caption and description and in a
# small window of its own, and the editor exits with a failure status: the GUI configuration that
# cannot be found, and a heightmap cut short (its size and the size expected, nothing written).
source "$(dirname "$0")/lib.sh"

sed -i '\|/media/gui$|d' "$WORLD/resources.cfg"
start_editor
answer_dialog Accept
wait_exit 60
[ "$EXIT_STATUS" -ne 0 ] || fail "a fatal error ended the editor with status 0"
grep -qx "An exception has occured!" "$WORLD/stderr.txt" || fail "no error caption on standard error"
grep -q "MyGUI_Core.xml" "$WORLD/stderr.txt" || fail "the error does not name the missing file"

# The message window, found by its title; its text is the message. Closed as a user would.
message_window() {
    local id
    for _ in $(seq 50); do
        id=$(xdotool search --name "^World editor: start-up failed\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
id=$(message_window) || fail "no message window for a start-up without a display console"
sleep 1
shot root fatal-message >/dev/null
xdotool windowkill "$id"

# No render system to be had (plugins.cfg names none): said, not a dialog with nothing in it.
cp "$WORLD/plugins.cfg" "$WORLD/plugins.cfg.good"
sed -i '/RenderSystem_GL/d' "$WORLD/plugins.cfg"
start_editor
wait_exit 60
[ "$EXIT_STATUS" -ne 0 ] || fail "no render system ended the editor with status 0"
grep -q "No render system could be loaded" "$WORLD/stderr.txt" || fail "no message for a missing render system: $(cat "$WORLD/stderr.txt")"
id=$(message_window) || fail "no message window for the missing render system"
xdotool windowkill "$id"
mv "$WORLD/plugins.cfg.good" "$WORLD/plugins.cfg"

# A heightmap cut short is refused by name and size; nothing in Media/ is written.
sed -i "\|/media/gui\$|d" "$WORLD/resources.cfg"
bash "$SOURCE_DIR/scripts/prepare-world.sh" "$BUILD_DIR" "$WORLD" || fail "could not prepare $WORLD again"
truncate -s 1000000 "$WORLD/Media/mapa.bin"
before=$(cd "$WORLD/Media" && ls -lA --time-style=full-iso && sha256sum mapa.bin terrain.png scene.xml); echo "$before" > "$WORLD/before.txt"
start_editor
answer_dialog Accept
wait_exit 60
[ "$EXIT_STATUS" -ne 0 ] || fail "a cut heightmap ended the editor with status 0"
grep -q "mapa.bin cannot be read: it has 1000000 bytes, but the layer image Media/terrain.png is 1000 x 1000 pixels, so the world is 1000 x 1000 samples and its heightmap has 2000000 bytes" "$WORLD/stderr.txt" ||
    fail "the message does not give the heightmap's size and the size expected: $(cat "$WORLD/stderr.txt")"
[ "$(cd "$WORLD/Media" && ls -lA --time-style=full-iso && sha256sum mapa.bin terrain.png scene.xml)" = "$before" ] ||
    fail "a refused world was written to: $(cd "$WORLD/Media" && ls -lA --time-style=full-iso | diff "$WORLD/before.txt" -)"
id=$(message_window) || fail "no message window for the refused heightmap"
xdotool windowkill "$id"
echo "PASS"
