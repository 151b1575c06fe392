#!/usr/bin/env bash
# "Save map and scene" on a full disk replaces nothing: the three files of the world and their
# backups stay exactly as they were, and the window says so.
source "$(dirname "$0")/lib.sh"

MEDIA=$WORLD/Media
for f in mapa.bin terrain.png scene.xml; do cp "$MEDIA/$f" "$MEDIA/$f.bak"; done
# Media/ on a small file system with room for less than the heightmap's new copy; without the
# right to mount one, a limit on the size of the editor's files stands in for it.
disk=""
mkdir -p "$WORLD/disk"
if mount -t tmpfs -o size=$(( $(du -sk "$MEDIA" | cut -f1) + 1200 ))k tmpfs "$WORLD/disk" 2>/dev/null; then
    disk=$WORLD/disk
    cp -a "$MEDIA/." "$disk/"
    rm -rf "$MEDIA"
    ln -s "$disk" "$MEDIA"
    trap 'umount "$WORLD/disk" 2>/dev/null; cleanup' EXIT
    sums() { (cd "$disk" && sha256sum mapa.bin terrain.png scene.xml *.bak); }
else
    sums() { (cd "$MEDIA" && sha256sum mapa.bin terrain.png scene.xml *.bak); }
    EDITOR_LIMIT=1500
fi
before=$(sums)

if [ -n "${EDITOR_LIMIT:-}" ]; then
    "$XCLOSE" --intern || fail "no X server"
    (cd "$WORLD" && trap '' XFSZ && ulimit -f "$EDITOR_LIMIT" && exec "$EDITOR" >"$WORLD/stdout.txt" 2>"$WORLD/stderr.txt") &
    EDITOR_PID=$!
    answer_dialog Accept
    window=$(wait_window "$EDITOR_TITLE" 60) || fail "no render window"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_ready 120 1
else
    open_editor 120 1
fi

save_world
grep -q "Save failed: nothing was replaced" "$WORLD/Ogre.log" || fail "the save on a full disk did not fail as a whole"
grep -q "Message shown: Save failed:.*Nothing was replaced" "$WORLD/Ogre.log" || fail "the window does not say that nothing was replaced"
[ "$(sums)" = "$before" ] || fail "a file or backup changed: $(diff <(echo "$before") <(sums))"
ls "${disk:-$MEDIA}" | grep -q '\.tmp-' && fail "a temporary file was left behind"
echo "PASS"
