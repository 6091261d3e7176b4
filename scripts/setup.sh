#!/usr/bin/env bash
# Installs what Quillbox needs to build, run and test on Debian, then configures and builds it.
# Usage: scripts/setup.sh [preset]   (preset: release, debug or asan; release by default)
set -euo pipefail
preset="${1:-release}"
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libpng-dev libfreetype-dev libvterm-dev
  libcli11-dev
  libgtest-dev libbenchmark-dev libopenmpt-dev
  libxmp-dev
  # The font sources of the data file, one package a line.
  console-data
  fonts-dejavu-core
  fonts-dejavu-extra
  fonts-ocr-a
  fonts-pc
  fonts-pc-extra
  fonts-terminus
  # quillbox-letter writes its animations with giflib.
  libgif-dev
  # The window's tests and benchmark: an X server, a window manager and key input of their own.
  xvfb
  openbox
  xdotool
  # The peer benchmark counts instructions under callgrind where the kernel counts none.
  valgrind
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
