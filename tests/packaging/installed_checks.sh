#!/usr/bin/env bash
# Checks an installed Quillbox as its user meets it, from the root folder: a letter made there
# lands in the user's Quillbox folder, the shipped data file is never written, a setting written
# by --write-config is honoured by the next start (the command line winning), a damaged settings
# file is named and the defaults are taken, and quillbox-letter finds the shipped data file.
# Usage: installed_checks.sh BIN_DIR SHARE_DIR   (as the user, with HOME set; no user-dirs.dirs)
set -uo pipefail
bin=$1 share=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-installed.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
cp "$here/make_letter.keys" "$work/"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
drive=$HOME/Quillbox
settings=${XDG_CONFIG_HOME:-$HOME/.config}/quillbox/quillbox.ini
run() { (cd / && "$bin/quillbox" --headless --max-frames 20000 "$@"); }

data_sum=$(cat "$share/Datafile.qbx" | md5sum)
run --keys "$work/make_letter.keys" >"$work/out" 2>"$work/err" || fail "the letter run: $(cat "$work/err")"
[[ -s $drive/HELLO.LTR ]] || fail "no letter in $drive: $(ls -la "$drive" 2>&1)"
[[ $(cat "$share/Datafile.qbx" | md5sum) == "$data_sum" ]] || fail "the data file changed"
ls "$drive" | grep -qi '^datafile' && fail "a data file was made in $drive"
grep -q "letters are kept in $drive" "$work/err" || fail "the first start did not name $drive"

"$bin/quillbox" --write-config --gus-port 260 >"$work/out" 2>&1 || fail "--write-config: $(cat "$work/out")"
grep -q '^gus-port = 260$' "$settings" || fail "--write-config wrote no gus-port to $settings"
run --keys "$work/make_letter.keys" >"$work/out" 2>&1
grep -q "base address 260h" "$work/out" || fail "the setting was not honoured: $(head -3 "$work/out")"
run --keys "$work/make_letter.keys" --gus-port 250 >"$work/out" 2>&1
grep -q "base address 250h" "$work/out" || fail "the command line did not win: $(head -3 "$work/out")"

echo "volume = loud" >>"$settings"
run --keys "$work/make_letter.keys" >"$work/out" 2>"$work/err"
grep -q "settings file $settings, line [0-9]*: --volume" "$work/err" \
  || fail "the damaged settings file was not named: $(cat "$work/err")"
grep -q "base address 240h" "$work/out" || fail "the defaults were not taken: $(head -3 "$work/out")"
cp "$settings" "$work/damaged.ini"
"$bin/quillbox" --write-config >/dev/null 2>&1 && fail "--write-config wrote over a damaged file"
cmp -s "$settings" "$work/damaged.ini" || fail "the damaged settings file was changed"

(cd / && "$bin/quillbox-letter" text "$drive/HELLO.LTR" "$work/hello.txt") 2>"$work/err" \
  || fail "quillbox-letter: $(cat "$work/err")"
grep -q "Dear reader" "$work/hello.txt" 2>/dev/null || fail "quillbox-letter did not replay the letter"
# The letter's web page, where the build made it: its module comes from the shipped folder.
if [[ -d $share/letter-page ]]; then
  (cd / && "$bin/quillbox-letter" html "$drive/HELLO.LTR" "$work/hello.html") 2>"$work/err" \
    || fail "quillbox-letter html: $(cat "$work/err")"
  grep -q "Dear reader" "$work/hello.html" 2>/dev/null || fail "the web page holds no text"
fi
(cd / && "$bin/quillbox-render" MUSIC/MORNING.MOD "$work/morning.wav" --player gus --seconds 1) \
  2>"$work/err" || fail "quillbox-render: $(cat "$work/err")"
[[ -s $work/morning.wav ]] || fail "quillbox-render wrote nothing"
exit "$failed"
