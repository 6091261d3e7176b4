#!/usr/bin/env bash
# Builds with the tests turned off, as a packager would, and checks that nothing of GoogleTest,
# Google Benchmark, libopenmpt or libxmp went into the build: find_package for the first two is
# disabled, so a call that slipped outside QUILLBOX_TESTS fails the configure.
# Usage: scripts/ci/tests-off.sh [BUILD_DIR]   (build/no-tests by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build/no-tests}"
rm -rf "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$dir"
if grep -n -i -E 'gtest|gmock|benchmark|openmpt|libxmp' "$dir/build.ninja"; then
  echo "tests-off: the build above still uses a test library" >&2
  exit 1
fi
# Each program is a target of this build (wherever it puts it), and the data files are made.
cmake --build "$dir" --target quillbox quillbox-letter quillbox-render qbx-datafile qbx-song
for data in Datafile.qbx Datamod.QBX; do
  [[ -s $dir/$data ]] || { echo "tests-off: $dir/$data was not built" >&2; exit 1; }
done
echo "tests-off: the program, its tools and data files built without the test libraries"
