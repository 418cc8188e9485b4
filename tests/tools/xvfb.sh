# xvfb.sh — sourced by the scripts that run the desktop program on a virtual X server:
# `start_xvfb WORK` starts Xvfb on a free display (it picks one itself, so runs side by
# side never collide), waits until it answers, sets `xvfb_pid` for the caller's cleanup,
# and points DISPLAY, HOME and the data directory into WORK with silent audio.
start_xvfb() {
    local work=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || { echo "Xvfb did not start (see $work/xvfb.log)" >&2; return 1; }
    export DISPLAY=":$(head -1 "$work/display")"
    export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" SDL_AUDIODRIVER=dummy
}
