#!/usr/bin/env bash
# Installs what building, running and testing the configurator needs, and only what is missing.
# Safe to run again: with everything present it does nothing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libsdl2-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libhidapi-dev libudev-dev libtomlplusplus-dev libstb-dev libspdlog-dev libfmt-dev
  xvfb xauth x11-apps x11-utils xdotool libx11-dev imagemagick librsvg2-bin
  clang libclang-rt-dev
)
# Node.js may come from another source than Debian (with npm inside); only ask apt for it when absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The fonts come from npm (package.json); they are embedded into the binary at build time.
fonts=(
  "$here/node_modules/@expo-google-fonts/montserrat/500Medium/Montserrat_500Medium.ttf"
  "$here/node_modules/@expo-google-fonts/jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf"
)
for font in "${fonts[@]}"; do
  if [ ! -f "$font" ]; then
    echo "Installing the font packages"
    (cd "$here" && npm ci --no-audit --no-fund --silent)
    break
  fi
done
