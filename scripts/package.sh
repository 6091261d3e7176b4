#!/usr/bin/env bash
# Sets everything up, builds Quillbox and makes its Debian package with CPack (dependencies found
# by dpkg-shlibdeps). The last line it prints is the path of the .deb; install it with
#   sudo apt install ./build/release/package/quillbox_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh release
rm -f build/release/package/quillbox_*.deb
cpack --config build/release/CPackConfig.cmake >&2
debs=(build/release/package/quillbox_*.deb)
[[ -f ${debs[0]} ]] || { echo "package.sh: CPack made no package" >&2; exit 1; }
realpath "${debs[0]}"
