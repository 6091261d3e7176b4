#!/usr/bin/env bash
# On a fresh Debian machine, as root, after scripts/test.sh has built everything: makes the
# Debian package (scripts/package.sh), installs it with apt, and checks the installed program as
# a user who is not root (tests/packaging/installed_checks.sh): a letter made from / lands in
# that user's Quillbox folder, --write-config's setting holds at the next start, the shipped
# data file is never written.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ $(id -u) == 0 ]] || { echo "package-install.sh: run me as root (apt, useradd)" >&2; exit 2; }
deb=$(bash scripts/package.sh | tail -n 1)
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"
dpkg -s quillbox | grep -q '^Status: install ok installed'
user=quillbox-check
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
# The checks and their key script where the user may read them (root's home is closed).
checks=$(mktemp -d /tmp/quillbox-checks.XXXXXX)
trap 'rm -rf -- "$checks"' EXIT
cp tests/packaging/installed_checks.sh tests/packaging/make_letter.keys "$checks/"
chmod -R a+rX "$checks"
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 USER="$user" \
  bash "$checks/installed_checks.sh" /usr/bin /usr/share/quillbox
echo "package-install.sh: $deb installs and runs for $user"
