#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. With the shipped local deployment
# (config/deployment.json points at the local service emulator) it first starts the emulator with
# its demo accounts, unless one is already listening, and prints how to sign in. An emulator it
# started stops when the last client that run.sh started with it exits.
#
#   scripts/run.sh                   the client with the default profile
#   scripts/run.sh --profile bob     a second client with a profile of its own (its own folders,
#                                    keychain items and single-instance guard), to talk to the first
#
# Environment: DNMR_BUILD_DIR the build folder (default build); DNMR_RUN_SKIP_SETUP=1 skips
# scripts/setup.sh (for a machine known to be set up, where it must not reach apt or the network);
# DNMR_DEPLOYMENT_CONFIG another deployment file for the client and the emulator it starts.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=""
while [ $# -gt 0 ]; do
  case "$1" in
    --profile) profile="${2:?--profile needs a name}"; shift 2 ;;
    *) echo "usage: $0 [--profile NAME]" >&2; exit 2 ;;
  esac
done

[ "${DNMR_RUN_SKIP_SETUP:-}" = 1 ] || "$here/scripts/setup.sh"
build=$(cd "$here" && realpath -m "${DNMR_BUILD_DIR:-build}")
# Configured once: configuring again would undo the build type or options the folder was made with.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# One build at a time in the folder: clients started side by side share it.
flock "$build/.run-build.lock" cmake --build "$build" --target dunmar demo_peer -j "$(nproc)"
export DNMR_BUILD_DIR="$build"  # the demo tool the emulator's history uses

# The emulator, when the deployment is the local one and nothing listens on its port yet.
read -r port first_host < <(node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const lists = Object.values((d.serviceHosts || {}).ST || {});
  console.log(d.servicePort, [].concat(...lists)[0] || "");' "${DNMR_DEPLOYMENT_CONFIG:-$here/config/deployment.json}")
state="$HOME/.cache/dunmar-emulator"
clients="$state/run-clients"  # one file per client started by run.sh, named by its run.sh pid
owned="$state/run-emulator"   # the pid of the emulator run.sh started
mkdir -p "$state" "$clients"
exec 9>"$state/run.lock"
listening() { (exec 3<>"/dev/tcp/$first_host/$port") 2>/dev/null; }
emulator_pid() { cat "$state/emulator.pid" 2>/dev/null || true; }
counted=0
if [[ "$first_host" == 127.* ]]; then
  flock 9
  if ! listening; then
    echo "run: starting the local service emulator with its demo accounts" >&2
    nohup "$here/scripts/emulator.sh" --demo >"$state/emulator.log" 2>&1 9>&- &
    for _ in $(seq 1 150); do listening && break; sleep 0.2; done
    emulator_pid >"$owned"
  fi
  # Clients count while the emulator running is the one run.sh started.
  if [ -s "$owned" ] && [ "$(cat "$owned")" = "$(emulator_pid)" ]; then
    echo $$ >"$clients/$$"
    counted=1
  fi
  flock -u 9
  code=$(grep -o 'phone code [0-9]*' "$state/emulator.log" 2>/dev/null | head -n 1 | cut -d' ' -f3 || true)
  echo "run: sign in as alice@demo.test, bob@demo.test or carol@demo.test" >&2
  echo "run:   password $(cat "$state/demo-password" 2>/dev/null || echo '(see the emulator)'), then the phone's code ${code:-418206}" >&2
  if [ "$counted" = 1 ]; then
    echo "run: the emulator stops with the last client run.sh started; to stop it now: scripts/emulator.sh --stop" >&2
  else
    echo "run: using the emulator already running; to stop it: scripts/emulator.sh --stop" >&2
  fi
fi

if [ -n "$profile" ]; then
  # A profile of its own: other folders and another bundle identifier, which names the keychain
  # items, the application folders and the single-instance guard.
  dir="$HOME/.local/share/dunmar-profiles/$profile"
  mkdir -p "$dir/config" "$dir/data" "$dir/cache"
  node -e '
    const fs = require("fs");
    const b = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
    b.CFBundleIdentifier = b.CFBundleIdentifier + "." + process.argv[3];
    fs.writeFileSync(process.argv[2], JSON.stringify(b, null, 2));' \
    "$here/config/bundle.json" "$dir/bundle.json" "$profile"
  export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache"
  export DNMR_BUNDLE_CONFIG="$dir/bundle.json"
fi

if [ "$counted" = 0 ]; then
  exec 9>&-
  exec "$build/src/dunmar"
fi

"$build/src/dunmar" 9>&- &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' INT TERM HUP
status=0
wait "$app" || { status=$?; wait "$app" 2>/dev/null || status=$?; }

# The last client gone (clients that crashed with their run.sh count no more), the emulator
# run.sh started stops.
flock 9
rm -f "$clients/$$"
for file in "$clients"/*; do
  [ -e "$file" ] || continue
  pid=${file##*/}
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'run.sh' || rm -f "$file"
done
if [ -z "$(ls -A "$clients")" ] && [ -s "$owned" ] && [ "$(cat "$owned")" = "$(emulator_pid)" ]; then
  echo "run: last client closed; stopping the emulator" >&2
  "$here/scripts/emulator.sh" --stop
  rm -f "$owned"
fi
flock -u 9
exit "$status"
