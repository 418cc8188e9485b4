# xvfb.sh — sourced by the scripts that run the desktop program on a virtual X server.
# Sourcing it makes a scratch folder `work` and a cleanup on exit that ends the program
# (`program_pid`), the server (`xvfb_pid`) and removes the folder. `start_xvfb` then
# starts Xvfb on a free display (it picks one itself, so runs side by side never
# collide), waits until it answers, and points DISPLAY, HOME and the data directory into
# `work` with silent audio.
work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
    for pid in $program_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || { echo "Xvfb did not start (see $work/xvfb.log)" >&2; return 1; }
    export DISPLAY=":$(head -1 "$work/display")"
    export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" SDL_AUDIODRIVER=dummy
}
