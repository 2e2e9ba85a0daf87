#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service is a throw-away, unlocked
# gnome-keyring: its keyring files live in a temporary folder, never in the user's own keyring.
# Usage: scripts/with-secret-service.sh [--no-default-collection] COMMAND [ARGS...]
#   (exits with the command's status). --no-default-collection: the keyring starts with no login
#   keyring, so it has no default collection, and no display, so it cannot prompt to make one.
set -euo pipefail

me=$(basename "$0")
unlock=1
if [ "${1:-}" = --no-default-collection ]; then
  unlock=0
  shift
fi
[ $# -gt 0 ] || { echo "usage: $me [--no-default-collection] COMMAND [ARGS...]" >&2; exit 2; }
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "$me: $tool is missing (Debian packages dbus, dbus-bin, gnome-keyring)" >&2
    exit 127
  }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/dnmr-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -m 0700 "$root/home" "$root/data" "$root/config" "$root/runtime"

# Runs on the private bus. The command keeps the caller's environment; only the daemon sees the
# throw-away folders (its own XDG_RUNTIME_DIR too, so it never joins a keyring daemon already
# running for the user).
# shellcheck disable=SC2016  # expanded by the inner shell
inner='
set -uo pipefail
root=$1
unlock=$2
shift 2
keyring_pid=
stop_keyring() {
  if [ -n "$keyring_pid" ]; then
    kill "$keyring_pid" 2>/dev/null
    # the daemon is not our child: wait until it is gone so that nothing outlives us
    for _ in $(seq 50); do kill -0 "$keyring_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$keyring_pid" 2>/dev/null
  fi
  return 0
}
trap stop_keyring EXIT

# The keyring password only unlocks this throw-away keyring.
unlock_option=--unlock
[ "$unlock" = 1 ] || unlock_option=
if ! started=$(printf %s test | env HOME="$root/home" XDG_DATA_HOME="$root/data" \
    XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" \
    gnome-keyring-daemon $unlock_option --components=secrets --daemonize); then
  echo "with-secret-service: gnome-keyring-daemon did not start" >&2
  exit 1
fi
while IFS= read -r line; do
  case "$line" in
    [A-Za-z_]*=*) export "${line?}" ;;
  esac
done <<<"$started"

# The daemon has daemonized: learn its process from the bus so that it can be stopped.
for _ in $(seq 50); do
  reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null) && break
  sleep 0.1
done
keyring_pid=$(printf %s "${reply:-}" | awk "/uint32/ { print \$2 }")
if [ -z "$keyring_pid" ]; then
  echo "with-secret-service: the Secret Service did not appear on the bus" >&2
  exit 1
fi

"$@"
'

# Without a display the keyring's prompter (started by the bus) cannot show.
no_display=()
[ "$unlock" = 1 ] || no_display=(-u DISPLAY -u WAYLAND_DISPLAY)
set +e
env "${no_display[@]}" dbus-run-session -- bash -c "$inner" with-secret-service "$root" "$unlock" "$@"
status=$?
set -e
exit "$status"
