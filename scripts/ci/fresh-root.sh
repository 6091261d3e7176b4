#!/usr/bin/env bash
# Runs a command as root on a fresh Debian 12 machine: a minimal root made by debootstrap, with
# empty package lists and nothing installed but the base, holding a clone of one commit.
#
# Usage: scripts/ci/fresh-root.sh [--timeout SECS] REPO COMMIT -- COMMAND...
#
# COMMAND runs as root from the clone's top folder (/root/quillbox) in a clean environment; its
# output goes to stdout and its exit code is this script's (124: the timeout ran out; 125: this
# script itself failed). The base root is built once and kept as a tarball under
# /var/cache/quillbox-ci; each call unpacks a new copy under /var/tmp and deletes it afterwards.
# The command runs in mount and PID namespaces of its own: no mount outlives it, and no process
# outlives a stop. The root of a call that was killed outright is removed by the next call.
set -uo pipefail

readonly SUITE=bookworm VARIANT=minbase INCLUDE=ca-certificates,git
readonly BASE_VERSION=1 # raise to rebuild every cached base
readonly CACHE=/var/cache/quillbox-ci WORK=/var/tmp
readonly STD_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
readonly DEST=/root/quillbox

say() { printf 'fresh-root: %s\n' "$*" >&2; }
die() {
  say "error: $*"
  exit 125
}
usage() {
  sed -n '5p' "$0" | sed 's/^# //' >&2
  exit 2
}

TIMEOUT=
while (($#)); do
  case $1 in
    --timeout) TIMEOUT=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    *) break ;;
  esac
done
(($# >= 4)) && [[ $3 == -- ]] || usage
REPO=$1 COMMIT=$2
shift 3
[[ $(id -u) == 0 ]] || die "must run as root (debootstrap, chroot, mount)"
[[ -z $TIMEOUT || $TIMEOUT =~ ^[0-9]+$ ]] || die "--timeout takes whole seconds"
git() { command git -c safe.directory='*' "$@"; }
COMMIT=$(git -C "$REPO" rev-parse --verify -q "$COMMIT^{commit}") || die "no commit $2 in $REPO"

# ------------------------------------------------------------------ clean-up, also on a signal
BUILD_DIR='' ROOT='' CHILD=''
# Mount points at or under $1 in this mount namespace.
mounts_under() {
  awk -v p="$1" '{ m = $5; gsub(/\\040/, " ", m); if (m == p || index(m, p "/") == 1) print m }' \
    /proc/self/mountinfo
}
# Processes whose root directory lies in $1: only a chroot into it can have put them there.
pids_in() {
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    [[ $r == "$1" || $r == "$1"/* ]] && echo "${p#/proc/}"
  done
}
end_processes_in() {
  local sig pids
  for sig in TERM KILL; do
    mapfile -t pids < <(pids_in "$1")
    ((${#pids[@]})) || return 0
    say "ending ${#pids[@]} process(es) left in $1 (SIG$sig)"
    kill -s "$sig" "${pids[@]}" 2>/dev/null
    for _ in {1..50}; do
      [[ -z $(pids_in "$1") ]] && return 0
      sleep 0.1
    done
  done
}
# Deletes a root, never while anything is still mounted in it.
remove_root() {
  end_processes_in "$1"
  if [[ -n $(mounts_under "$1") ]]; then
    say "NOT deleting $1, still mounted: $(mounts_under "$1" | tr '\n' ' ')"
    return 1
  fi
  rm -rf --one-file-system -- "$1"
}
cleanup() {
  local rc=$?
  # A second signal (a stop reaches a whole process group, and timeout passes it on again) must not
  # cut the clean-up short: it and its children ignore them.
  trap - EXIT
  trap '' INT TERM HUP
  # The command's processes get a TERM first; killing unshare then kills the namespace's first
  # process, and with it every process left in the namespace.
  if [[ -n $CHILD ]] && kill -0 "$CHILD" 2>/dev/null; then
    [[ -n $ROOT ]] && end_processes_in "$ROOT"
    kill -s KILL "$CHILD" 2>/dev/null
    wait "$CHILD" 2>/dev/null
  fi
  [[ -n $BUILD_DIR && -d $BUILD_DIR ]] && { remove_root "$BUILD_DIR" || rc=125; }
  [[ -n $ROOT && -d $ROOT ]] && { remove_root "$ROOT" || rc=125; }
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# ------------------------------------------------------------------ apt sources of the host
# The host's active Debian entries for this suite (bookworm, bookworm-updates, -security, ...):
# a fresh machine has no third-party repositories.
source_files() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && echo "$f"
  done
}
filter_sources() { # $1: a sources file, one-line or deb822 format
  if [[ $1 == *.sources ]]; then
    awk -v s="$SUITE" 'BEGIN { RS = ""; ORS = "\n\n" }
      { keep = 0; n = split($0, L, "\n")
        for (j = 1; j <= n; j++) {
          if (L[j] ~ /^Enabled:[ \t]*no/) { keep = 0; break }
          if (L[j] ~ /^Suites:/) { m = split(L[j], W, /[ \t]+/)
            for (k = 2; k <= m; k++) if (W[k] == s || index(W[k], s "-") == 1) keep = 1 } }
        if (keep) print }' "$1"
  else
    awk -v s="$SUITE" '/^[ \t]*(#|$)/ { next }
      { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == s || index($(i + 1), s "-") == 1) print }' "$1"
  fi
}
all_sources() {
  local f
  while IFS= read -r f; do filter_sources "$f"; done < <(source_files)
}
write_sources() { # into the root $1
  local f body
  rm -f "$1/etc/apt/sources.list"
  while IFS= read -r f; do
    body=$(filter_sources "$f")
    [[ -n $body ]] || continue
    if [[ $f == /etc/apt/sources.list ]]; then
      printf '%s\n' "$body" >"$1/etc/apt/sources.list"
    else
      printf '%s\n' "$body" >"$1/etc/apt/sources.list.d/${f##*/}"
    fi
  done < <(source_files)
  # Keyrings the entries name that the new root lacks come from the host.
  local key
  while IFS= read -r key; do
    [[ -f $key && ! -e $1$key ]] || continue
    mkdir -p "$1${key%/*}" && cp -p "$key" "$1$key"
  done < <(all_sources | grep -oiE 'signed-by[:=][[:space:]]*/[^][:space:],]+' | sed -E 's/^[^/]*//')
}
# The first binary archive the host's sources give for the suite itself: a fresh root takes its
# packages from where this machine takes its own, and this script names no archive of its own.
mirror() {
  all_sources | awk -v s="$SUITE" '
    /^deb[ \t]/ { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                  if ($(i + 1) == s) { print $i; exit } }
    /^Types:/ { for (k = 2; k <= NF; k++) if ($k == "deb") binary = 1 }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (k = 2; k <= NF; k++) if ($k == s) found = 1 }
    /^$/ { if (binary && found && uri != "") { print uri; exit } uri = ""; found = 0; binary = 0 }
    END { if (binary && found && uri != "") print uri }' | head -n1
}

# ------------------------------------------------------------------ the base root, cached
MIRROR=$(mirror)
[[ -n $MIRROR ]] || die "no active '$SUITE' entry in /etc/apt/sources.list or /etc/apt/sources.list.d"
ARCH=$(dpkg --print-architecture)
if command -v zstd >/dev/null; then ZIP=zstd EXT=zst; else ZIP=gzip EXT=gz; fi
KEY=$({ printf '%s\n' "$BASE_VERSION" "$SUITE" "$ARCH" "$VARIANT" "$INCLUDE" "$MIRROR"
  all_sources; } | sha256sum | cut -c1-12)
TARBALL=$CACHE/$SUITE-$ARCH-$VARIANT-$KEY.tar.$EXT

build_base() {
  local start=$SECONDS log=$CACHE/debootstrap-$KEY.log
  if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap"
    { apt-get install -y -q debootstrap || { apt-get update -q && apt-get install -y -q debootstrap; }; } \
      >/dev/null || die "cannot install debootstrap"
  fi
  BUILD_DIR=$(mktemp -d "$CACHE/build.XXXXXX") || die "mktemp failed"
  local r=$BUILD_DIR/root
  say "building the base root ($SUITE $VARIANT + $INCLUDE from $MIRROR); log: $log"
  # In a mount namespace of its own: whatever debootstrap mounts goes away with it.
  if ! unshare --mount --propagation private -- debootstrap --variant="$VARIANT" \
    --include="$INCLUDE" --arch="$ARCH" "$SUITE" "$r" "$MIRROR" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    die "debootstrap failed (log: $log)"
  fi
  write_sources "$r"
  # Empty package lists and caches, as on a fresh image: apt-get update comes first.
  find "$r/var/lib/apt/lists" -mindepth 1 -maxdepth 1 ! -name partial ! -name lock -exec rm -rf {} +
  find "$r/var/cache/apt" -name '*.bin' -delete
  rm -f "$r"/var/cache/apt/archives/*.deb "$r/etc/resolv.conf" "$r/etc/hostname"
  tar -C "$r" --numeric-owner --xattrs --xattrs-include='*' -cf - . | "$ZIP" -q >"$TARBALL.part" \
    && mv -f "$TARBALL.part" "$TARBALL" || die "cannot write $TARBALL"
  remove_root "$BUILD_DIR" || die "cannot remove $BUILD_DIR"
  BUILD_DIR=
  say "base root cached: $TARBALL ($(du -h "$TARBALL" | cut -f1), $((SECONDS - start)) s)"
}

mkdir -p "$CACHE" || die "cannot create $CACHE"
exec 9>"$CACHE/.lock"
flock 9 || die "cannot lock $CACHE/.lock"
[[ -s $TARBALL ]] || build_base
# Roots of runs that were killed outright: no live run holds their lock.
for old in "$WORK"/quillbox-fresh.*; do
  [[ -d $old ]] && flock -n "$old" true 2>/dev/null || continue
  say "removing the root of an earlier run that was stopped: $old"
  remove_root "$old"
done

# ------------------------------------------------------------------ this call's root
start=$SECONDS
ROOT=$(mktemp -d "$WORK/quillbox-fresh.XXXXXX") || die "mktemp failed"
exec 8<"$ROOT"
flock 8 || die "cannot lock $ROOT"
exec 9>&-
tar -C "$ROOT" --numeric-owner --xattrs --xattrs-include='*' -I "$ZIP" -xpf "$TARBALL" \
  || die "cannot unpack $TARBALL"
cat /etc/resolv.conf >"$ROOT/etc/resolv.conf"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$ROOT/etc/hosts"
# The host's way to the archive, if it goes through a proxy.
apt-config dump 2>/dev/null | grep -E '^Acquire::https?::Proxy ' >"$ROOT/etc/apt/apt.conf.d/01proxy" \
  || rm -f "$ROOT/etc/apt/apt.conf.d/01proxy"
git clone -q --no-local --no-checkout -- "$REPO" "$ROOT$DEST" \
  && git -C "$ROOT$DEST" fetch -q origin HEAD \
  && git -C "$ROOT$DEST" checkout -q --detach "$COMMIT" \
  || die "cannot clone $COMMIT of $REPO"
say "root ready in $((SECONDS - start)) s: $ROOT, $DEST at ${COMMIT:0:12}"

# ------------------------------------------------------------------ the command
# PID 1 of the new namespaces: mounts what a running system has, runs the command and waits. When
# it ends, the kernel kills whatever is left in the namespace, and the mounts go with it.
INIT='
r=$1 limit=$2
shift 2
trap "exit 143" TERM INT HUP
mount -t proc proc "$r/proc" &&
  mount --bind /sys "$r/sys" && mount -o remount,bind,ro "$r/sys" &&
  mount --bind /dev "$r/dev" && mount --bind /dev/pts "$r/dev/pts" &&
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$r/dev/shm" || exit 125
if [[ -n $limit ]]; then
  timeout --kill-after=20 "$limit" chroot "$r" "$@"
else
  chroot "$r" "$@"
fi'
ENV=(HOME=/root PATH="$STD_PATH" USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8)
for v in http_proxy https_proxy no_proxy; do [[ -n ${!v:-} ]] && ENV+=("$v=${!v}"); done
unshare --mount --pid --fork --kill-child --propagation private -- \
  bash -c "$INIT" init "$ROOT" "$TIMEOUT" /usr/bin/env -i -C "$DEST" "${ENV[@]}" "$@" </dev/null 8<&- &
CHILD=$!
wait "$CHILD"
rc=$?
CHILD=
exit "$rc"
