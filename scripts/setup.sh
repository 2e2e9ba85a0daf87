#!/usr/bin/env bash
# Installs everything the project needs on Debian 12. Idempotent; quiet when all is present.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian 12 packages, grouped by what needs them.
apt_packages=(
  # build and test tools
  build-essential cmake ninja-build ccache pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev python3-dbusmock
  # the format check of CI
  clang-format
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-multimedia-dev
  qt6-image-formats-plugins qt6-l10n-tools
  # the hCaptcha challenge page
  qt6-webengine-dev qt6-webchannel-dev
  # fonts for rendering interface texts (offscreen tests included)
  fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  # storage, crypto, logging, archives, keychain
  libsqlcipher-dev libssl-dev libspdlog-dev libzip-dev libsecret-1-dev
  # QR codes: made with libqrencode (sign-in window, invitations), read from pictures with ZXing;
  # country names in the user's language
  libqrencode-dev libzxing-dev libicu-dev
  # calendar entries handed to the desktop's calendar as iCalendar files
  libical-dev
  # Lottie stickers
  librlottie-dev
  # video thumbnails, durations and MP4 conversion (H.264 from x264, AAC and H.264 decoding from
  # libav, parsers from bad, MP4 mux and demux from good)
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  # calls: webrtcbin with libnice, the GStreamer tools; a real TURN server and a real browser peer
  # for the call tests
  libgstreamer-plugins-bad1.0-dev gstreamer1.0-nice libnice-dev gstreamer1.0-tools coturn chromium
  # the smoke test runs the real program on a virtual display
  xvfb xauth xdotool
  # the emulator makes its test certificates with the openssl command
  openssl
  # the real Secret Service for tests
  dbus dbus-bin gnome-keyring
)
# Node.js and npm run the local service emulator; a machine may already have them from elsewhere
command -v node >/dev/null 2>&1 || apt_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || apt_packages+=(npm)
# From Debian 13 (trixie), pinned so that nothing else comes from there.
trixie_packages=(libfips203-0 libfips203-dev)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  printf '%s\n' "${out[@]}"
}

trixie_sources=/etc/apt/sources.list.d/trixie-fips203.sources
trixie_pin=/etc/apt/preferences.d/trixie-fips203
need_update=0
if [ ! -f "$trixie_sources" ] || ! cmp -s "$here/scripts/apt/trixie-fips203.sources" "$trixie_sources"; then
  "${sudo_cmd[@]}" install -m 0644 "$here/scripts/apt/trixie-fips203.sources" "$trixie_sources"
  need_update=1
fi
if [ ! -f "$trixie_pin" ] || ! cmp -s "$here/scripts/apt/trixie-fips203.pref" "$trixie_pin"; then
  "${sudo_cmd[@]}" install -m 0644 "$here/scripts/apt/trixie-fips203.pref" "$trixie_pin"
  need_update=1
fi

mapfile -t todo < <(missing "${apt_packages[@]}")
mapfile -t todo_trixie < <(missing "${trixie_packages[@]}")
# mapfile gives one empty element for empty input
[ "${todo[0]:-}" = "" ] && todo=()
[ "${todo_trixie[0]:-}" = "" ] && todo_trixie=()

if [ ${#todo[@]} -gt 0 ] || [ ${#todo_trixie[@]} -gt 0 ]; then
  echo "setup: installing ${todo[*]} ${todo_trixie[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  need_update=0
  [ ${#todo[@]} -eq 0 ] || "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${todo[@]}" >/dev/null
  [ ${#todo_trixie[@]} -eq 0 ] || "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${todo_trixie[@]}" >/dev/null
elif [ "$need_update" -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi

# npm packages of the test service and cross-checks, kept in tests/service
if [ -f "$here/tests/service/package.json" ]; then
  if [ ! -d "$here/tests/service/node_modules" ] || [ "$here/tests/service/package-lock.json" -nt "$here/tests/service/node_modules" ]; then
    echo "setup: installing npm packages"
    (cd "$here/tests/service" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    touch "$here/tests/service/node_modules"
  fi
fi
