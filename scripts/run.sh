#!/usr/bin/env bash
# Sets everything up, builds Quillbox and starts it in its window (drive C: is the build folder,
# where Datafile.qbx, the default song and the songs of MUSIC are). Extra arguments go to the
# program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh release
cd build/release
exec ./quillbox "$@"
