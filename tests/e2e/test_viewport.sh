#!/usr/bin/env bash
# The edit modes' camera as a user works it, on the default world in "Edit objects": moving the
# mouse over the view without a button leaves the view as it was; the wheel over the house in front
# of the start brings it closer (more of the view is house, and the spot under the pointer is still
# house); a drag with the right button turns the view (the house leaves the middle); F with the
# house selected brings it back to fill the middle of the view.
source "$(dirname "$0")/lib.sh"
no_wanderers

edit_objects="330 13"; house="450 450"; rest="600 620"
view=700x640+310+80        # the 3D view right of the tool window
middle=240x200+392+284     # the middle of the view
at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "${3:-0.5}"; }
# The share of a region's pixels that are the house: its red roof tiles or its white plaster.
house_share() {
    convert "$1" -crop "$2" +repage -fx '(r > g + 0.12 && r > b + 0.12) || (r > 0.75 && g > 0.75 && b > 0.75) ? 1 : 0' \
        -format '%[fx:mean]' info:
}

open_editor
at $edit_objects; xdotool click 1; sleep 1
grep -q "^Edit objects $" "$WORLD/stdout.txt" || fail "the object mode was not chosen"

# Without a button the mouse only points: after a tour of the view the picture is the same.
at $rest 1
still=$(print_screen)
for p in "800 300" "350 700" "900 650" "500 200" "$rest"; do at $p 0.4; done
sleep 1
toured=$(print_screen)
cp "$still" "$ARTIFACTS/viewport-still.jpg"; cp "$toured" "$ARTIFACTS/viewport-toured.jpg"
moved=$(changed "$still" "$toured" "$view" 4%)
[ "$moved" -lt 300 ] || fail "moving the mouse without a button changed the view ($moved pixels; see $ARTIFACTS/viewport-*.jpg)"

# The house is selected with a click; the wheel over it brings it closer.
at $house; xdotool click 1; sleep 1
share_before=$(house_share "$toured" "$view")
for _ in 1 2 3; do xdotool click 4; sleep 0.4; done
sleep 1
closer=$(print_screen)
cp "$closer" "$ARTIFACTS/viewport-wheel.jpg"
share_after=$(house_share "$closer" "$view")
above "$share_after" "$(awk -v s="$share_before" 'BEGIN { print s * 1.15 }')" ||
    fail "the wheel did not bring the house closer: $share_before -> $share_after of the view is house"
# The spot just above and left of the pointer's tip (clear of the pointer's picture) is still house.
above "$(house_share "$closer" 8x8+438+438)" 0.5 || fail "the wheel did not keep the house under the pointer"

# A right-button drag turns the view: the house leaves the middle.
at 500 400; xdotool mousedown 3; sleep 0.3
for x in 560 620 680 740 800; do at $x 400 0.2; done
xdotool mouseup 3; sleep 1
at $rest 1
turned=$(print_screen)
cp "$turned" "$ARTIFACTS/viewport-turned.jpg"
[ "$(changed "$closer" "$turned" "$view" 5%)" -gt 100000 ] || fail "a right-button drag did not turn the view"
share_turned=$(house_share "$turned" "$middle")
above 0.3 "$share_turned" || fail "after turning away, $share_turned of the middle is still house"

# F frames the selected house: it fills the middle of the view again.
xdotool key f; sleep 1.5
framed=$(print_screen)
cp "$framed" "$ARTIFACTS/viewport-framed.jpg"
share_framed=$(house_share "$framed" "$middle")
above "$share_framed" 0.6 || fail "F did not frame the house: $share_framed of the middle is house (see $ARTIFACTS/viewport-framed.jpg)"

xdotool key Escape
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended the editor with status $EXIT_STATUS"
echo "PASS"
