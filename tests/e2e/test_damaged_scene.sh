#!/usr/bin/env bash
# A scene file cut short (as by a full disk or a crash of another program) opens as far as it
# goes, and the window says so: the file, the line and column of the damage, the nodes loaded and
# skipped. The save that follows writes the scene whole, keeps the damaged file aside and leaves
# the backup of the last good save as it was.
source "$(dirname "$0")/lib.sh"

MEDIA=$WORLD/Media
# The last good save's backup, and the file cut at 5,000 bytes.
cp "$MEDIA/scene.xml" "$MEDIA/scene.xml.bak"
good=$(sha256sum < "$MEDIA/scene.xml.bak")
head -c 5000 "$MEDIA/scene.xml.bak" > "$MEDIA/scene.xml"
damaged=$(sha256sum < "$MEDIA/scene.xml")

open_editor 120 1
grep -q "Message shown: Scene file damaged:" "$WORLD/Ogre.log" || fail "no notice of the damaged scene file in the window"
notice=$(grep "Message shown: Scene file damaged:" "$WORLD/Ogre.log")
echo "$notice" | grep -q "scene.xml" || fail "the notice does not name the file: $notice"
echo "$notice" | grep -qE "line [0-9]+, column [0-9]+" || fail "the notice gives no line and column: $notice"
echo "$notice" | grep -qE "[1-9][0-9]* nodes? (was|were) loaded" || fail "the notice does not say what was loaded: $notice"
shot "$window" damaged-scene-notice >/dev/null
[ "$(sha256sum < "$MEDIA/scene.xml")" = "$damaged" ] || fail "opening the world wrote the scene file"

save_world
grep -q "World: saved" "$WORLD/Ogre.log" || fail "the save failed: $(grep 'Save failed' "$WORLD/Ogre.log")"
[ "$(sha256sum < "$MEDIA/scene.xml.bak")" = "$good" ] || fail "the save replaced the last good backup"
aside=$(ls "$MEDIA"/scene.xml.damaged-* 2>/dev/null | head -1)
[ -n "$aside" ] || fail "the damaged file was not kept aside"
[ "$(sha256sum < "$aside")" = "$damaged" ] || fail "$aside is not the damaged file"
tail -c 20 "$MEDIA/scene.xml" | grep -q "</scene>" || fail "the saved scene is not a whole document"
[ "$(grep -c '<node ' "$MEDIA/scene.xml")" -gt 0 ] || fail "the saved scene holds none of the nodes that were loaded"

# A second save is an ordinary one: the file written by the first becomes the backup.
save_world
cmp -s "$MEDIA/scene.xml" "$MEDIA/scene.xml.bak" || fail "the second save did not keep the first one as its backup"
[ "$(ls "$MEDIA"/scene.xml.damaged-* | wc -l)" -eq 1 ] || fail "the second save kept another damaged copy"
escape_to_quit
wait_exit 30
echo "PASS"
