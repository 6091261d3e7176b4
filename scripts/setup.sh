#!/usr/bin/env bash
# Installs what Quillbox needs to build, run and test on Debian, then configures and builds it.
# Usage: scripts/setup.sh [preset]   (preset: release, debug or asan; release by default)
set -euo pipefail
preset="${1:-release}"
cd "$(dirname "$0")/.."

# One package a line. A library or file the build finds missing stops it with the package's name
# (cmake/DebianPackages.cmake, assets/system_files.cmake): add the same package here.
packages=(
  # compilers and build tools (clang and its runtime: the fuzz preset)
  build-essential
  cmake
  ninja-build
  pkgconf
  clang
  libclang-rt-14-dev
  # libraries of the program and its tools
  libsdl2-dev
  libpng-dev
  zlib1g-dev
  libfreetype-dev
  libvterm-dev
  libcli11-dev
  # quillbox-letter writes its animations with giflib.
  libgif-dev
  # and its films with ffmpeg's libraries (their encoders: libvpx, libopus, libx264, AAC).
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswresample-dev
  # tests and benchmarks
  libgtest-dev
  libbenchmark-dev
  libopenmpt-dev
  libxmp-dev
  libebur128-dev
  # The window's tests and benchmark: an X server, a window manager and key input of their own.
  libx11-dev
  xvfb
  openbox
  xdotool
  # The font sources of the data file, one package a line.
  console-data
  fonts-dejavu-core
  fonts-dejavu-extra
  fonts-ocr-a
  fonts-pc
  fonts-pc-extra
  fonts-terminus
  # The letter page: its WebAssembly (emscripten, on node) and its tests in a headless browser.
  emscripten
  chromium
  # The peer benchmark counts instructions under callgrind where the kernel counts none.
  valgrind
  # The Debian package (scripts/package.sh: CPack asks file and dpkg-shlibdeps) and its checks.
  file
  lintian
  desktop-file-utils
  appstream
  man-db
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
