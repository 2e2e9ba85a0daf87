#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. With the shipped local deployment
# (config/deployment.json points at the local service emulator) it first starts the emulator with
# its demo accounts, unless one is already listening, and prints how to sign in.
#
#   scripts/run.sh                   the client with the default profile
#   scripts/run.sh --profile bob     a second client with a profile of its own (its own folders,
#                                    keychain items and single-instance guard), to talk to the first
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=""
while [ $# -gt 0 ]; do
  case "$1" in
    --profile) profile="${2:?--profile needs a name}"; shift 2 ;;
    *) echo "usage: $0 [--profile NAME]" >&2; exit 2 ;;
  esac
done

"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target dunmar -j "$(nproc)"

# The emulator, when the deployment is the local one and nothing listens on its port yet.
read -r port first_host < <(node -e '
  const d = require(process.argv[1]);
  const lists = Object.values((d.serviceHosts || {}).ST || {});
  console.log(d.servicePort, [].concat(...lists)[0] || "");' "$here/config/deployment.json")
state="$HOME/.cache/dunmar-emulator"
mkdir -p "$state"
if [[ "$first_host" == 127.* ]]; then
  # One password for the demo accounts of this machine, made once and kept beside the emulator's
  # certificate authority.
  if [ ! -s "$state/demo-password" ]; then
    (umask 077 && head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$state/demo-password")
  fi
  if ! (exec 3<>"/dev/tcp/$first_host/$port") 2>/dev/null; then
    echo "run: starting the local service emulator with its demo accounts" >&2
    DNMR_EMULATOR_DEMO_PASSWORD=$(cat "$state/demo-password") \
      nohup "$here/scripts/emulator.sh" --demo >"$state/emulator.log" 2>&1 &
    for _ in $(seq 1 100); do
      (exec 3<>"/dev/tcp/$first_host/$port") 2>/dev/null && break
      sleep 0.2
    done
  fi
  code=$(grep -o 'phone code [0-9]*' "$state/emulator.log" 2>/dev/null | head -n 1 | cut -d' ' -f3 || true)
  echo "run: sign in as alice@demo.test or bob@demo.test, password $(cat "$state/demo-password")," \
    "then the phone's code ${code:-(see $state/emulator.log)}" >&2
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

exec "$here/build/src/dunmar"
