#!/usr/bin/env bash
# A fatal start-up error (the GUI configuration cannot be found) is reported on standard error
# with its caption and description, and the editor exits with a failure status.
source "$(dirname "$0")/lib.sh"

sed -i '\|/media/gui$|d' "$WORLD/resources.cfg"
start_editor
answer_dialog Accept
wait_exit 60
[ "$EXIT_STATUS" -ne 0 ] || fail "a fatal error ended the editor with status 0"
grep -qx "An exception has occured!" "$WORLD/stderr.txt" || fail "no error caption on standard error"
grep -q "MyGUI_Core.xml" "$WORLD/stderr.txt" || fail "the error does not name the missing file"
echo "PASS"
