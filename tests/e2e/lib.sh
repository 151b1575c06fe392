# Shared steps of the end-to-end tests: a fresh working folder, the real editor started in it,
# the configuration dialog of a first start answered with the mouse, screenshots and the exit status.
# Arguments of every test: EDITOR SOURCE_DIR BUILD_DIR XCLOSE
set -u
EDITOR=$1
SOURCE_DIR=$2
BUILD_DIR=$3
XCLOSE=$4
WORLD=$(mktemp -d /tmp/editor-e2e.XXXXXX)
EDITOR_PID=""
ARTIFACTS=${E2E_ARTIFACTS:-$BUILD_DIR/e2e-artifacts}
mkdir -p "$ARTIFACTS"

cleanup() {
    [ -z "$EDITOR_PID" ] || kill -9 "$EDITOR_PID" 2>/dev/null || true
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$WORLD"
}
trap cleanup EXIT

# Reports a failure and keeps the working folder's screenshots and the editor's output in
# $ARTIFACTS/failed-<test>/ (the working folder itself is removed on exit).
fail() {
    local kept="$ARTIFACTS/failed-$(basename "$0" .sh)"
    echo "FAIL: $*" >&2
    [ -f "$WORLD/stderr.txt" ] && { echo "--- editor stderr:" >&2; tail -20 "$WORLD/stderr.txt" >&2; }
    rm -rf "$kept" && mkdir -p "$kept" &&
        cp "$WORLD"/screenshot*.jpg "$WORLD"/stdout.txt "$WORLD"/stderr.txt "$kept"/ 2>/dev/null
    echo "(screenshots and the editor's output kept in $kept)" >&2
    exit 1
}

bash "$SOURCE_DIR/scripts/prepare-world.sh" "$BUILD_DIR" "$WORLD" || fail "could not prepare $WORLD"
# The user's own folders (the autosave's fallback, the recent worlds) stay inside the test's folder.
export XDG_STATE_HOME=$WORLD/state XDG_CONFIG_HOME=$WORLD/config XDG_DATA_HOME=$WORLD/data
# The editor window's title: "<world> - World Editor", with a '*' in front while edits are unsaved.
EDITOR_TITLE='\*?.* - World Editor'


start_editor() {
    "$XCLOSE" --intern || fail "no X server on DISPLAY=${DISPLAY:-}"
    (cd "$WORLD" && exec "$EDITOR" >"$WORLD/stdout.txt" 2>"$WORLD/stderr.txt") &
    EDITOR_PID=$!
}

# Prints the id of the first window with this title, waiting up to $2 seconds.
wait_window() {
    local id
    for _ in $(seq $(( ${2:-30} * 5 ))); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$EDITOR_PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# Clicks a button of the configuration dialog ("Accept" or "Cancel") at its place in the 500x380 dialog.
# The dialog comes on a first start only, before ogre.cfg holds a choice (the editor writes it on
# Accept): with the file there, "Accept" has nothing to do.
answer_dialog() {
    local dialog
    if [ -f "$WORLD/ogre.cfg" ]; then
        [ "$1" = Accept ] || fail "no configuration dialog to cancel: $WORLD/ogre.cfg exists"
        return 0
    fi
    dialog=$(wait_window "Rendering Settings" 30) || fail "the configuration dialog did not appear"
    sleep 0.5
    case "$1" in
        Accept) xdotool mousemove --window "$dialog" 433 353 click 1 ;;
        Cancel) xdotool mousemove --window "$dialog" 371 353 click 1 ;;
    esac
}

# Waits until start-up is over (walk mode chosen, load screen about to go; up to $1 seconds),
# then lets frames draw for $2 seconds (default 2). A loaded machine can take much longer than
# an idle one.
wait_ready() {
    for _ in $(seq $(( ${1:-120} * 5 ))); do
        grep -q "^Walk $" "$WORLD/stdout.txt" 2>/dev/null && { sleep "${2:-2}"; return 0; }
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended during start-up"
        sleep 0.2
    done
    fail "start-up did not finish"
}

# Starts the editor, accepts the configuration dialog and waits for start-up to end (wait_ready's
# arguments); sets `window` to the render window.
open_editor() {
    start_editor
    answer_dialog Accept
    window=$(wait_window "$EDITOR_TITLE" 60) || fail "no render window after Accept"
    # Keys go to the window with the input focus: a desktop's window manager gives it to the new
    # window; on the bare X server of the tests this does.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_ready "$@"
}

# Quits with Escape as a user does: each press closes the open message or window first, so it is
# pressed until the editor goes (at most three times); then wait_exit.
escape_to_quit() {
    for _ in 1 2 3; do
        xdotool key Escape; sleep 1.5
        kill -0 "$EDITOR_PID" 2>/dev/null || return 0
    done
}

# Waits for the editor to end (up to $1 seconds) and sets EXIT_STATUS to its exit status.
# (Not a command substitution: only this shell can wait for its own child.)
wait_exit() {
    for _ in $(seq $(( ${1:-30} * 5 ))); do
        kill -0 "$EDITOR_PID" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$EDITOR_PID" 2>/dev/null && fail "the editor did not end"
    EXIT_STATUS=0
    wait "$EDITOR_PID" || EXIT_STATUS=$?
    EDITOR_PID=""
}

# Saves a screenshot of a window to $ARTIFACTS/$2.png and prints its path.
shot() {
    local file="$ARTIFACTS/$2.png"
    import -window "$1" "$file" || fail "no screenshot of window $1"
    echo "$file"
}

# Presses Print Screen and prints the path of the new screenshot the editor wrote.
print_screen() {
    local before
    before=$(ls "$WORLD"/screenshot*.jpg 2>/dev/null | wc -l)
    xdotool key Print
    for _ in $(seq 50); do
        [ "$(ls "$WORLD"/screenshot*.jpg 2>/dev/null | wc -l)" -gt "$before" ] && break
        sleep 0.2
    done
    [ "$(ls "$WORLD"/screenshot*.jpg 2>/dev/null | wc -l)" -gt "$before" ] ||
        fail "Print Screen wrote no new screenshot*.jpg into the working folder"
    sleep 0.5
    ls -t "$WORLD"/screenshot*.jpg | head -1
}

# Saves logged so far, and a wait until the log has more than $1 (a save runs in the background
# and logs when its files are whole).
saves_logged() { grep -c "World: saved\|Save failed: nothing\|Save failed: .*journal" "$WORLD/Ogre.log" 2>/dev/null || true; }
wait_saved() {
    for _ in $(seq 100); do [ "$(saves_logged)" -gt "$1" ] && return 0; sleep 0.2; done
    fail "the save logged no outcome"
}

# Clicks "Save map and scene" on the tool window's first sheet (the pointer held still by Left
# Ctrl on its way) and waits until the editor logged the save's outcome ("World: saved" or
# "Save failed").
save_world() {
    local before
    before=$(grep -c "World: saved\|Save failed: nothing\|Save failed: .*journal" "$WORLD/Ogre.log" 2>/dev/null)
    xdotool keydown Control_L
    xdotool mousemove --window "$window" 46 77 click 1
    sleep 0.5
    xdotool mousemove --window "$window" 149 241 click 1
    xdotool keyup Control_L
    for _ in $(seq 100); do
        [ "$(grep -c "World: saved\|Save failed: nothing\|Save failed: .*journal" "$WORLD/Ogre.log")" -gt "$before" ] && return 0
        sleep 0.2
    done
    fail "the save logged no outcome"
}

# Leaves the scene's objects and figures out of the working folder (its sun, sky and ambient
# colour stay), for tests that judge the ground pixel by pixel.
# The brush bars at their left end (size 0) and middle (strength 0) at the next start, where the
# tests that drag or click the bars expect them; other lines of editor.cfg stay.
brush_at_zero() {
    touch "$WORLD/editor.cfg"
    sed -i '/^brush_size\|^brush_strength/d' "$WORLD/editor.cfg"
    printf 'brush_size = 0\nbrush_strength = 0\n' >> "$WORLD/editor.cfg"
}
bare_ground() { sed -i '/<nodes>/,/<\/nodes>/c\    <nodes />' "$WORLD/Media/scene.xml"; }

# Leaves the scene's wandering figures (top-level nodes with an entity marked lod="true") out of
# the working folder, for tests that click on places where a figure could walk in the way.
no_wanderers() {
    awk '/^        <node .*\/>$/ && !on { print; next }
        /^        <node / { held = $0 "\n"; on = 1; next }
        on { held = held $0 "\n" }
        on && /^        <\/node>/ { on = 0; if (held !~ /lod="true"/) printf "%s", held; next }
        !on' "$WORLD/Media/scene.xml" > "$WORLD/scene.tmp" && mv "$WORLD/scene.tmp" "$WORLD/Media/scene.xml"
}

# Window y of a template's row in the object tab's list. The list shows the files of the object
# set's folder (resource group $1 of the working folder's resources.cfg) in the order the folder
# gives them, which is not alphabetical.
template_y() {
    local dir n
    dir=$(awk -v g="[$1]" '$0 == g { on = 1; next } /^\[/ { on = 0 }
        on && /^FileSystem=/ { sub(/^FileSystem=/, ""); print; exit }' "$WORLD/resources.cfg")
    n=$(ls -U "$dir" | grep -i '\.oxml$' | grep -n -x "$2" | cut -d: -f1)
    [ -n "$n" ] || fail "no template $2 in $dir"
    echo $(( 178 + 18 * (n - 1) ))
}

# Pixels that differ by more than a fuzz ($4, default 0%) between two screenshots inside a
# region WxH+X+Y.
changed() {
    convert "$1" -crop "$3" +repage "$WORLD/region-a.png"
    convert "$2" -crop "$3" +repage "$WORLD/region-b.png"
    compare -metric AE -fuzz "${4:-0%}" "$WORLD/region-a.png" "$WORLD/region-b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}

# Mean brightness (0..1) of a region WxH+X+Y of an image.
brightness() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
# Standard deviation of brightness in a region: 0 for a uniform area.
contrast() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
