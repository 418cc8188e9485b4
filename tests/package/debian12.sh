#!/usr/bin/env bash
# tests/package/debian12.sh GAME_DEB SERVER_DEB — both packages installed with apt in a
# fresh Debian 12 (a minimal debootstrap, kept as build/debian12.tar and unpacked anew
# for every run) as a user's machine installs them, with what a desktop brings along
# (shared-mime-info, xdg-utils and its mimetype, the desktop database): xdg-mime names
# the recordings' type for a kept recording, and the desktop entry's program for it; the
# entry's program, started by its full path from a PATH without /usr/games, replays a
# recording named on its own; the server's postinst made its system user and state
# directory, and the server started from its systemd unit's ExecStart, as that user,
# ranks a kept run sent to it. Run by ./kt test after ./kt package; needs root.
set -euo pipefail
game=$(realpath "${1:?usage: debian12.sh GAME_DEB SERVER_DEB}")
server=$(realpath "${2:?usage: debian12.sh GAME_DEB SERVER_DEB}")
here=$(realpath "$(dirname "$0")")
src=$(realpath "$here/../..")
cache=$src/build/debian12.tar
work=$(mktemp -d)
root=$work/root
pid=
# unshare makes the new namespace's mounts private, which needs / to be a mount point:
# inside a chroot (a fresh machine's test run) it is not, and the fresh system's /proc is
# then mounted here once and unmounted at the end.
own_namespace=
unshare --mount true 2>/dev/null && own_namespace=1
# With unshare, the server is its one child (each command after it execs the next), and
# unshare itself ignores SIGTERM while it waits; without, the job is the server.
cleanup() {
    if [ -n "$pid" ]; then
        if [ -n "$own_namespace" ]; then
            pkill -TERM -P "$pid" 2>/dev/null || true
        else
            kill -TERM "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    fi
    if mountpoint -q "$root/proc" 2>/dev/null; then
        umount "$root/proc" || umount -l "$root/proc" || return # never delete through a mount
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "debian12.sh needs root (debootstrap, chroot)"

if [ ! -f "$cache" ]; then
    echo "debian12: making a minimal Debian 12 with debootstrap (once, into $cache)" >&2
    mkdir "$work/made"
    debootstrap --variant=minbase bookworm "$work/made" http://deb.debian.org/debian \
        >"$work/debootstrap.log" 2>&1 || fail "debootstrap: $(tail -n 5 "$work/debootstrap.log")"
    tar -C "$work/made" -cf "$cache.new" . && mv "$cache.new" "$cache"
    rm -rf "$work/made"
fi
mkdir "$root"
tar -C "$root" -xf "$cache"
cp "$game" "$server" "$src/tests/replays/setup-level3.ktreplay" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Runs a command in the fresh system, with its own /proc (in a mount namespace of its own
# where unshare can make one, so nothing stays mounted after it); the command ends when
# unshare does. In a background job, `inside_exec` makes the job unshare itself (or
# chroot), so that its $! stops the command.
inside() { (inside_exec "$@"); }
inside_exec() {
    local clean=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8)
    [ -n "$own_namespace" ] || exec chroot "$root" "${clean[@]}" "$@"
    # shellcheck disable=SC2016 # $0 and $@ are the inner shell's
    exec unshare --mount --fork --kill-child sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' \
        "$root" "${clean[@]}" "$@"
}
[ -n "$own_namespace" ] || mount -t proc proc "$root/proc"

inside sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends shared-mime-info xdg-utils libfile-mimeinfo-perl desktop-file-utils \
    /tmp/$(basename "$game") /tmp/$(basename "$server")" >"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -n 20 "$work/apt.log")"

# The recordings' type, by its name and by its magic under another name.
cp "$root/tmp/setup-level3.ktreplay" "$root/tmp/setup-level3"
for file in /tmp/setup-level3.ktreplay /tmp/setup-level3; do
    type=$(inside xdg-mime query filetype "$file") || fail "xdg-mime query filetype $file"
    [ "$type" = application/x-kiv-tesmarok-replay ] || fail "xdg-mime says $file is $type"
done
default=$(inside xdg-mime query default application/x-kiv-tesmarok-replay)
[ "$default" = io.github.kivtesmarok.kivtesmarok.desktop ] ||
    fail "xdg-mime opens recordings with \"$default\""

# The desktop entry's program by its full path, with no games directory on PATH: a
# recording named on its own replays as with --replay.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/io.github.kivtesmarok.kivtesmarok.desktop")
program=${exec_line%% *}
line=$(inside env PATH=/usr/bin:/bin "$program" /tmp/setup-level3.ktreplay --snapshot /tmp/replayed | tail -n 1) ||
    fail "$program /tmp/setup-level3.ktreplay: exit status $?"
[ "$line" = "$(cat "$src/tests/replays/setup-level3.expected")" ] || fail "the installed replay said: $line"

# The server: its user and state directory, then started as the unit starts it.
# (Owners by number: this machine's names are not the fresh system's.)
uid=$(inside id -u kiv-tesmarok-server) || fail "no system user kiv-tesmarok-server"
[ "$(stat -c '%u %a' "$root/var/lib/kiv-tesmarok-server")" = "$uid 750" ] ||
    fail "the state directory: $(stat -c '%u %a' "$root/var/lib/kiv-tesmarok-server"), not $uid 750"
unit=$root/lib/systemd/system/kiv-tesmarok-server.service
start=$(sed -n 's/^ExecStart=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
state=/var/lib/$(sed -n 's/^StateDirectory=//p' "$unit")
# shellcheck disable=SC2086
inside_exec setpriv --reuid="$user" --regid="$user" --init-groups env STATE_DIRECTORY="$state" \
    $start --listen 127.0.0.1 --port 0 >"$work/server.out" 2>"$work/server.err" &
pid=$!
port=
for _ in $(seq 300); do
    port=$(sed -n 's|^kiv-tesmarok-server: listening on http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$work/server.out")
    [ -z "$port" ] || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$port" ] || fail "the server did not start: $(cat "$work/server.err")"
ranked=$(/usr/bin/python3 "$here/submit.py" "$port" "$src/tests/replays/setup-level3.ktreplay" 3000) ||
    fail "the installed server: $ranked $(tail -n 5 "$work/server.err")"
[ -n "$(find "$root$state" -mindepth 1 -uid "$uid" | head -n 1)" ] ||
    fail "the server kept nothing in $state"
echo "debian12: both packages installed; xdg-mime names the recordings' type; the server $ranked"
