#!/usr/bin/env bash
# Installs the Debian packages the build, the runtime and the tests need.
# Runs apt-get update once, and only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libegl-dev libgl-dev libepoxy-dev glslang-dev libspirv-cross-c-shared-dev libegl-mesa0 libgl1-mesa-dri
  libstb-dev nlohmann-json3-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-mincho fonts-ipafont-gothic
  libfluidsynth-dev fluid-soundfont-gm
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libassimp-dev
  libimgui-dev
  xvfb xauth imagemagick xdotool openbox
  libx11-dev
  dpkg-dev fakeroot lintian
  emscripten chromium timgm6mb-soundfont
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
