#!/usr/bin/env bash
# Autosave and recovery as a user meets them. With a 2-second autosave interval in editor.cfg: a
# height stroke; the autosave appears in Media/.autosave/ (Media/ itself untouched); the editor
# is killed with SIGKILL; the next start asks about the autosave before the world opens;
# "Recover" opens it with the stroke; "Save map and scene" writes the stroke into Media/mapa.bin
# and removes the autosave. Then Escape right after an edit leaves an autosave, and the next
# start's "Discard" removes it and opens Media/ as it was saved.
source "$(dirname "$0")/lib.sh"

printf '# short interval for the test\nautosave_interval = 2\n' > "$WORLD/editor.cfg"
MEDIA=$WORLD/Media
cp "$MEDIA/mapa.bin" "$WORLD/default-mapa.bin"
RECOVER="428 461"   # the recover window's buttons, centred in the 1024 x 768 view
DISCARD="598 461"

ctrl_move() { xdotool keydown Control_L; sleep 0.3; xdotool mousemove --window "$window" "$1" "$2"; sleep 0.7; }
ctrl_up() { xdotool keyup Control_L; sleep 0.5; }
drag() {
    xdotool mousemove --window "$window" "$1" "$3"; sleep 0.7
    xdotool mousedown 1; sleep 0.7
    xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) "$3"; sleep 0.7
    xdotool mousemove --window "$window" "$2" "$3"; sleep 0.7
    xdotool mouseup 1; sleep 0.7
}
# "Edit heights" with a size of about 8 and the strongest raise, then one stroke at (x, y).
height_stroke() {
    xdotool mousemove --window "$window" 115 13 click 1
    sleep 1
    xdotool keydown Control_L
    drag 46 106 125
    drag 150 290 173
    ctrl_move "$1" "$2"
    xdotool click 1; sleep 1.2
    ctrl_up
}
wait_file() {
    for _ in $(seq $(( $2 * 5 ))); do [ -e "$1" ] && return 0; sleep 0.2; done
    return 1
}
# Starts the editor on the world and waits for the recover window's question in the log.
open_to_question() {
    brush_at_zero
    start_editor
    answer_dialog Accept
    window=$(wait_window "$EDITOR_TITLE" 60) || fail "no render window after Accept"
    for _ in $(seq 300); do
        grep -q "Autosave: offering" "$WORLD/Ogre.log" 2>/dev/null && break
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended during start-up"
        sleep 0.2
    done
    grep -q "Autosave: offering" "$WORLD/Ogre.log" || fail "the autosave was not offered at start-up"
    sleep 2
    grep -q "^Walk $" "$WORLD/stdout.txt" && fail "the world opened before the question was answered"
}

brush_at_zero
open_editor
height_stroke 600 450
wait_file "$MEDIA/.autosave/autosave.info" 30 || fail "no autosave within 30 s of the stroke (interval 2 s)"
sleep 1
grep -q '^changes-1.blocks [0-9]' "$MEDIA/.autosave/autosave.info" || fail "the autosave does not hold the stroke's blocks"
[ "$(stat -c %s "$MEDIA/.autosave/changes-1.blocks")" -lt 200000 ] || fail "the autosave wrote more than the stroke's blocks"
cmp -s "$MEDIA/mapa.bin" "$WORLD/default-mapa.bin" || fail "the autosave wrote into Media/mapa.bin"
kill -9 "$EDITOR_PID"; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""

# Second start: the question, then Recover.
open_to_question
shot "$window" autosave-question >/dev/null
xdotool mousemove --window "$window" $RECOVER; sleep 0.5; xdotool click 1
wait_ready 120
grep -q "Autosave: recovering" "$WORLD/Ogre.log" || fail "Recover did not recover (see Ogre.log)"
[ -d "$MEDIA/.autosave" ] || fail "the recovered autosave was removed before a save"
# Save from the first sheet; the stroke goes to Media/mapa.bin and the autosave goes away.
xdotool mousemove --window "$window" 115 13 click 1; sleep 1
xdotool mousemove --window "$window" 140 241 click 1; sleep 3
cmp -s "$MEDIA/mapa.bin" "$WORLD/default-mapa.bin" && fail "after Recover and Save, Media/mapa.bin does not hold the stroke"
cp "$MEDIA/mapa.bin" "$WORLD/stroked-mapa.bin"
cmp -s "$MEDIA/mapa.bin.bak" "$WORLD/default-mapa.bin" || fail "the save did not keep the previous map as mapa.bin.bak"
[ -d "$MEDIA/.autosave" ] && fail "the save did not remove the autosave"

# An edit and Escape at once, before any interval: the quit writes the autosave.
printf 'autosave_interval = 600\n' > "$WORLD/editor.cfg"
kill -9 "$EDITOR_PID"; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=""
brush_at_zero
open_editor
height_stroke 500 500
xdotool key Escape
wait_exit 60
[ "$EXIT_STATUS" = 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
[ -f "$MEDIA/.autosave/autosave.info" ] || fail "Escape with an unsaved stroke left no autosave"
cmp -s "$MEDIA/mapa.bin" "$WORLD/stroked-mapa.bin" || fail "quitting wrote into Media/"

# Discard: the autosave goes and Media/ opens as it was saved.
open_to_question
xdotool mousemove --window "$window" $DISCARD; sleep 0.5; xdotool click 1
wait_ready 120
[ -d "$MEDIA/.autosave" ] && fail "Discard did not remove the autosave"
xdotool key Escape
wait_exit 60
[ "$EXIT_STATUS" = 0 ] || fail "the editor ended with status $EXIT_STATUS"
[ -d "$MEDIA/.autosave" ] && fail "quitting without edits wrote an autosave"
cmp -s "$MEDIA/mapa.bin" "$WORLD/stroked-mapa.bin" || fail "Media/mapa.bin changed without a save"
echo PASS
