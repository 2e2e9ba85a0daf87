#!/usr/bin/env bash
# Runs the local service emulator for interactive use on the hosts and port of the shipped
# deployment settings (config/deployment.json), with its certificate authority where those
# settings tell the client to find it (~/.cache/dunmar-emulator). What the service holds (accounts,
# keys, groups, messages, files, issued tokens) is kept in state.json there across restarts, and the
# certificate authority is reused while valid. Stops on Ctrl-C or `scripts/emulator.sh --stop`.
#
#   scripts/emulator.sh [--demo]   --demo: the demo accounts (tests/service/emulator/README.md) with
#                                  the password of ~/.cache/dunmar-emulator/demo-password (made once;
#                                  DNMR_EMULATOR_DEMO_PASSWORD instead), and on their first start a
#                                  short history between them (scripts/demo-seed.sh)
#   scripts/emulator.sh --stop     stops the emulator this script started
#
# Environment: DNMR_DEPLOYMENT_CONFIG another deployment file to serve (as the client reads it),
# whose certificate authority setting names ~/.cache/dunmar-emulator/ca.pem.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deployment="${DNMR_DEPLOYMENT_CONFIG:-$here/config/deployment.json}"
dir="$HOME/.cache/dunmar-emulator"  # where the deployment names the CA
pidfile="$dir/emulator.pid"

# The pid of the running emulator this script started, or nothing.
running() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'emulator/main.mjs' && echo "$pid"
  return 0
}

demo=0
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    --stop)
      pid=$(running)
      if [ -z "$pid" ]; then echo "emulator: none running" >&2; exit 0; fi
      kill -TERM "$pid"
      for _ in $(seq 1 50); do [ -d "/proc/$pid" ] || break; sleep 0.2; done
      echo "emulator: stopped (pid $pid)" >&2
      exit 0 ;;
    *) echo "usage: $0 [--demo] | --stop" >&2; exit 2 ;;
  esac
done

mkdir -p "$dir"
if [ -n "$(running)" ]; then
  echo "emulator: already running (pid $(running)); stop it with $0 --stop" >&2
  exit 1
fi
read -r port key < <(node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  console.log(d.servicePort, d.requestSigningKey);' "$deployment")
# Every loopback host the deployment names: the staging host lists first (the first of them is
# where run.sh looks for the emulator), then the remote settings' fallback hosts and the host lists
# of the settings document the client starts with, which the emulator serves too.
hosts=$(node -e '
  const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const lists = Object.values((d.serviceHosts || {}).ST || {});
  const config = (d.remoteSettingDefaultDocument || {}).function_config || {};
  const named = Object.entries(config).filter(([k, v]) => /_domain_list$/.test(k) && Array.isArray(v));
  const all = [].concat(...lists, d.remoteSettingFallbackHosts || [], ...named.map(([, v]) => v));
  const loopback = all.filter((h) => typeof h === "string").map((h) => h.split(/[:/]/)[0])
    .filter((h) => /^127\.\d+\.\d+\.\d+$/.test(h));
  console.log([...new Set(loopback)].join(",") || "127.0.0.1");' "$deployment")

extra=()
if [ "$demo" = 1 ]; then
  # One password for the demo accounts of this machine, made once.
  if [ -z "${DNMR_EMULATOR_DEMO_PASSWORD:-}" ]; then
    if [ ! -s "$dir/demo-password" ]; then
      (umask 077 && head -c 12 /dev/urandom | base64 | tr -d '/+=' >"$dir/demo-password")
    fi
    DNMR_EMULATOR_DEMO_PASSWORD=$(cat "$dir/demo-password")
  fi
  export DNMR_EMULATOR_DEMO_PASSWORD
  extra+=(--demo)
fi
# A fresh state has no demo history yet.
[ -s "$dir/state.json" ] || rm -f "$dir/demo-history"

echo "service emulator on ${hosts} port ${port}; certificate authority ${dir}/ca.pem" >&2
node "$here/tests/service/emulator/main.mjs" --dir "$dir" --port "$port" --hosts "$hosts" --signing-key "$key" \
  --state "$dir/state.json" --deployment "$deployment" --until-signal "${extra[@]}" </dev/null &
pid=$!
echo "$pid" >"$pidfile"
trap 'kill -TERM "$pid" 2>/dev/null || true' INT TERM

if [ "$demo" = 1 ] && [ ! -e "$dir/demo-history" ]; then
  first_host=${hosts%%,*}
  for _ in $(seq 1 150); do
    (exec 3<>"/dev/tcp/$first_host/$port") 2>/dev/null && break
    sleep 0.2
  done
  "$here/scripts/demo-seed.sh" >&2 || echo "emulator: the demo history was not made (see above)" >&2 &
fi

# The first wait ends early when a signal's trap ran; the second waits for the state to be saved.
wait "$pid" || wait "$pid" || true
[ "$(cat "$pidfile" 2>/dev/null)" = "$pid" ] && rm -f "$pidfile"
exit 0
