#!/usr/bin/env bash
# Keys as a user presses them: R shows the wireframe, Print Screen saves a screenshot, Escape ends.
source "$(dirname "$0")/lib.sh"

open_editor
xdotool mousemove --window "$window" 600 450
sleep 1

solid=$(print_screen)
identify -format '%m %w %h' "$solid" | grep -q '^JPEG 1024 768$' || fail "$solid is not a 1024x768 JPEG"
cp "$solid" "$ARTIFACTS/keys-solid.jpg"

xdotool key r
sleep 1
wireframe=$(print_screen)
cp "$wireframe" "$ARTIFACTS/keys-wireframe.jpg"
# The ground's filled triangles become lines: most of the 3D view changes.
changed=$(compare -metric AE "$solid" "$wireframe" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 100000 ] || fail "R changed only $changed pixels (see $ARTIFACTS/keys-*.jpg)"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
