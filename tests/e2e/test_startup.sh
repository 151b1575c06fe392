#!/usr/bin/env bash
# Start-up as a user sees it: dialog, render window with the scene and the GUI, clean close.
source "$(dirname "$0")/lib.sh"

open_editor
image=$(shot "$window" startup)
# The menu bar along the top is light; the 3D view below it is drawn (not one flat colour).
above "$(brightness "$image" 600x20+0+2)" 0.6 || fail "no menu bar in $image"
above "$(contrast "$image" 1000x600+10+100)" 0.005 || fail "the 3D view is one flat colour in $image"

xclose_status=0
"$XCLOSE" "$window" || xclose_status=$?
[ "$xclose_status" -eq 0 ] || fail "could not ask the window to close"
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "closing the window ended the editor with status $EXIT_STATUS"

[ -f "$WORLD/MyGUI.log" ] || fail "no MyGUI.log"
expected=("*** CHOICE SCENEMANAGER ***" "*** CREATE CMERA ***" "*** CREATE VIEWPORT ***" "*** LOAD RESORCES ***" "*** Initializing GUI ***")
previous=0
for line in "${expected[@]}"; do
    n=$(grep -nF -- "$line" "$WORLD/Ogre.log" | head -1 | cut -d: -f1)
    [ -n "$n" ] || fail "Ogre.log lacks '$line'"
    [ "$n" -gt "$previous" ] || fail "'$line' is out of order in Ogre.log"
    previous=$n
done
echo "PASS"
