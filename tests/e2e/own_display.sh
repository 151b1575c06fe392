# Gives a long run (fault or soak run) an X server of its own when DISPLAY is unset: a fresh Xvfb
# on a free display number, stopped when the script ends (through stop_own_display).
OWN_XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 150 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { OWN_DISPLAY=":$n"; break; }
    done
    Xvfb "$OWN_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    OWN_XVFB_PID=$!
    for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X${OWN_DISPLAY#:}" ] && break; sleep 0.1; done
    export DISPLAY=$OWN_DISPLAY
fi
stop_own_display() { [ -z "$OWN_XVFB_PID" ] || kill "$OWN_XVFB_PID" 2>/dev/null || true; }
