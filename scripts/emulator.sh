#!/usr/bin/env bash
# Runs the local service emulator for interactive use on the hosts and port of the shipped
# deployment settings (config/deployment.json), with its certificate authority where those
# settings tell the client to find it. Stops on Ctrl-C.
# --demo seeds the demo accounts (tests/service/emulator/README.md) and prints their passwords;
# DNMR_EMULATOR_DEMO_PASSWORD sets the password they share instead of random ones.
set -euo pipefail

extra=()
for arg in "$@"; do
  case "$arg" in
    --demo) extra+=(--demo) ;;
    *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir="$HOME/.cache/dunmar-emulator"  # where config/deployment.json names the CA
mkdir -p "$dir"
read -r port key < <(node -e '
  const d = require(process.argv[1]);
  console.log(d.servicePort, d.requestSigningKey);' "$here/config/deployment.json")
hosts=$(node -e '
  const d = require(process.argv[1]);
  const lists = Object.values((d.serviceHosts || {}).ST || {});
  console.log([...new Set([].concat(...lists))].join(",") || "127.0.0.1");' "$here/config/deployment.json")
echo "service emulator on ${hosts} port ${port}; certificate authority ${dir}/ca.pem" >&2
# The emulator ends when its input closes; keep it open until we are stopped.
sleep infinity | node "$here/tests/service/emulator/main.mjs" --dir "$dir" --port "$port" --hosts "$hosts" --signing-key "$key" "${extra[@]}"
