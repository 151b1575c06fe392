#!/usr/bin/env bash
# Cancelling the configuration dialog ends the editor with status 0 and no render window.
source "$(dirname "$0")/lib.sh"

start_editor
answer_dialog Cancel
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "cancel ended the editor with status $EXIT_STATUS"
grep -qF "*** CHOICE SCENEMANAGER ***" "$WORLD/Ogre.log" && fail "start-up went on after Cancel"
grep -q "OGRE Render Window" "$WORLD/Ogre.log" && fail "a render window was created after Cancel"
echo "PASS"
