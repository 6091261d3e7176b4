#!/usr/bin/env bash
# Checks the Debian package of a build: made by CPack into a folder of its own, lintian finds no
# error or warning in it; desktop-file-validate, appstreamcli and man find nothing to say about
# the desktop entry, the metainfo and the man pages it holds.
# Usage: package_checks.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-package-checks.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; exit 1; }
deb=$(ls "$work"/out/quillbox_*.deb)
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"

# lintian: errors and warnings fail; its notes on running as root do not matter.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian"
}

for entry in "$work"/root/usr/share/applications/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1)
  [[ -z $out ]] || fail "desktop-file-validate: $out"
done
for meta in "$work"/root/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net --strict "$meta" >"$work/as.log" 2>&1 || {
    cat "$work/as.log" >&2
    fail "appstreamcli validate $meta"
  }
done
pages=0
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  pages=$((pages + 1))
  # Every warning of groff's, and a page that says nothing, count as faults.
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$work/man.err")
  [[ -s $work/man.err ]] && fail "man -l $page: $(cat "$work/man.err")"
  grep -q "^OPTIONS" <<<"$text" || fail "man -l $page: no OPTIONS section"
done
# A page and a bash completion (that completes --help) for the program and each tool.
for program in "$work"/root/usr/bin/*; do
  name=${program##*/}
  [[ -f $work/root/usr/share/man/man1/$name.1.gz ]] || fail "no man page for $name"
  completion=$work/root/usr/share/bash-completion/completions/$name
  words=$(bash -c 'source "$1"; COMP_WORDS=("$2" --hel); COMP_CWORD=1; "_${2//-/_}"; echo "${COMPREPLY[@]}"' \
    _ "$completion" "$name" 2>&1)
  [[ $words == --help ]] || fail "the completion of $name gives '$words' for --hel"
done
((pages > 0)) || fail "no man pages"
exit "$failed"
