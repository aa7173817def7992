#!/usr/bin/env bash
# Installs an amd64 package of pelyx-config into a bare Debian 12 root, as a user's
# machine would with apt, runs the installed programs and removes the package again:
#
#   scripts/check-install.sh dist/pelyx-config_<version>_amd64.deb
#
# The root is made with debootstrap --variant=minbase from the Debian mirror that the
# machine's own apt sources name (one-line and deb822 forms), once: its tarball is kept
# in ${XDG_CACHE_HOME:-$HOME/.cache}/pelyx and unpacked anew on every run, and the
# packages apt fetches into it are kept there too. Needs root (chroot, mount).
# Checks: `pelyx --version`, `pelyx decode` of a recording against its golden output,
# the window started offscreen still running after a few seconds, the desktop entry in
# /usr/share/applications, then `apt-get purge` leaves none of the package's files.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -eq 1 && -f $1 ]] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
[[ $(id -u) -eq 0 ]] || { echo "$0 needs root (debootstrap, chroot, mount)" >&2; exit 2; }
for p in debootstrap debian-archive-keyring desktop-file-utils; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap debian-archive-keyring \
      desktop-file-utils
    break
  fi
done

suite=bookworm
version=$(sed -n 's/^project(pelyx-config VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# ---- The mirror of the machine's apt sources ----------------------------------------
# The first "deb" source that serves the suite itself (not -updates or -security).
mirror_of_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    # deb [options] URI SUITE COMPONENT...
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
      awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    # deb822 paragraphs: Types, URIs, Suites (each a list), Enabled.
    awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          split(line, kv, ":")
          key = tolower(kv[1]); value = substr(line, length(kv[1]) + 2)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = tolower(value)
        }
        if (enabled == "no") next
        if ((" " types " ") !~ / deb /) next
        if ((" " suites " ") !~ (" " suite " ")) next
        split(uris, list, /[ \t]+/); print list[1]; exit
      }' "$file"
  done
}
mirror=$(mirror_of_sources | head -n 1)
[[ -n $mirror ]] || { echo "no apt source serves $suite" >&2; exit 1; }
echo "mirror: $mirror ($suite)"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/pelyx
mkdir -p "$cache/apt-archives/partial"
tarball=$cache/debian-$suite-minbase-amd64.tar.gz

work=$(mktemp -d /tmp/pelyx-root.XXXXXX)
root=$work/root
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

started=$SECONDS
if [[ -f $tarball ]]; then
  echo "bare root: from $tarball"
else
  echo "bare root: debootstrap --variant=minbase $suite (kept in $tarball)"
  mkdir -p "$work/make"
  debootstrap --variant=minbase "$suite" "$work/make" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log"
    exit 1
  }
  rm -rf "$work/make/var/cache/apt/archives/"*.deb
  tar -C "$work/make" -czf "$tarball.part" . && mv "$tarball.part" "$tarball"
  rm -rf "$work/make"
fi
mkdir -p "$root"
tar -C "$root" -xzf "$tarball"
echo "bare root ready in $((SECONDS - started)) s"

mount_into() {  # mount_into TARGET ARGS...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
mount_into /proc -t proc proc
mount_into /dev --bind /dev
mount_into /dev/pts --bind /dev/pts
mount_into /var/cache/apt/archives --bind "$cache/apt-archives"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# ---- Install ------------------------------------------------------------------------
started=$SECONDS
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q "$package" >"$work/install.log" 2>&1 || {
  tail -n 30 "$work/install.log"
  exit 1
}
echo "installed with apt in $((SECONDS - started)) s"
in_root dpkg-query -L pelyx-config >"$work/files"

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# ---- The installed programs ----------------------------------------------------------
prints() {  # prints WORD COMMAND...: the command, run in the root, prints WORD
  local word=$1
  shift
  in_root "$@" | grep -qw -- "$word"
}
check "pelyx --version prints $version" prints "$version" pelyx --version
check "pelyx-sim --version prints $version" prints "$version" pelyx-sim --version

recording=tests/data/ais/$(ls tests/data/ais | head -n 1)
cp "$recording" "$root/tmp/recording"
in_root pelyx decode --stores --targets --now "2026-01-01 12:00:00" /tmp/recording \
  >"$work/decoded" || true
check "pelyx decode of $recording gives its golden output" \
  cmp -s "$work/decoded" "tests/data/expected/ais/$(basename "$recording").jsonl"

# The window offscreen: still running after a few seconds, then ended.
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR=/tmp /usr/bin/pelyx-config >"$work/window.log" 2>&1 &
window=$!
window_alive() {
  local deadline=$((SECONDS + 4))
  while ((SECONDS < deadline)); do
    kill -0 "$window" 2>/dev/null || return 1
    sleep 0.2
  done
  kill -0 "$window" 2>/dev/null
}
if window_alive; then
  echo "ok: the window runs offscreen"
  kill "$window"
  wait "$window" 2>/dev/null || true
else
  wait "$window" 2>/dev/null || true
  echo "FAILED: the window ended early:" >&2
  tail -n 20 "$work/window.log" >&2
  failures=$((failures + 1))
fi

check "the desktop entry is in /usr/share/applications" \
  test -f "$root/usr/share/applications/pelyx-config.desktop"
check "the desktop entry names the program" \
  grep -qx "Name=TESK AIS Receiver Configuration" "$root/usr/share/applications/pelyx-config.desktop"
check "the desktop entry is valid" \
  desktop-file-validate "$root/usr/share/applications/pelyx-config.desktop"
check "the language files are in the installed data folder" \
  test -f "$root/usr/share/pelyx-config/Lang/Lang-EN.ini"

# ---- Remove -------------------------------------------------------------------------
in_root apt-get purge -y -q pelyx-config >"$work/purge.log" 2>&1 || {
  tail -n 20 "$work/purge.log"
  failures=$((failures + 1))
}
left=0
while IFS= read -r path; do
  [[ -f $root$path || -L $root$path ]] && { echo "left after purge: $path" >&2; left=$((left + 1)); }
done <"$work/files"
check "apt-get purge removes every file of the package ($(wc -l <"$work/files") paths)" test "$left" -eq 0
check "the data folder is gone" test ! -e "$root/usr/share/pelyx-config"
check "dpkg no longer knows the package" \
  bash -c "! chroot '$root' dpkg-query -W -f='\${Status}' pelyx-config 2>/dev/null | grep -q installed"

((failures == 0)) || { echo "$failures install checks failed" >&2; exit 1; }
echo "the package installs, runs and purges cleanly in a bare Debian $suite"
