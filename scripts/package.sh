#!/usr/bin/env bash
# Makes the Debian packages pelyx-config_<version>_amd64.deb and
# pelyx-config_<version>_arm64.deb in OUTDIR (default dist/) with CPack's DEB generator,
# the second cross-built on this amd64 machine. On the way it runs the arm64 test
# programs that need no display under qemu-user, compares `pelyx decode` of every
# recording under qemu with the golden output, and runs lintian on both packages.
#
#   scripts/package.sh [OUTDIR]
#
# Build folders: build-deb/ (amd64, Release, installed under /usr) and build-arm64/
# (arm64, Release, with the tests). PELYX_JOBS sets the parallel jobs (default: the
# number of cores). Installs what it needs with apt-get, as root or with sudo.
#
# How the two architectures live side by side: Debian's Qt 6 development packages are
# Multi-Arch: same, so qt6-base-dev:arm64 installs beside qt6-base-dev (amd64) once
# the machine knows the arm64 architecture (dpkg --add-architecture arm64). Their host
# tools (moc, uic, rcc in /usr/lib/qt6/libexec) come from qt6-base-dev-tools, which is
# Multi-Arch: foreign: the amd64 one serves the cross build as well (see
# cmake/toolchain-aarch64-linux-gnu.cmake). The arm64 test programs run under
# qemu-user-static, through binfmt_misc when it can be registered (then a test that
# starts pelyx or pelyx-sim itself works too), with the arm64 loader and libraries of
# the multiarch packages (libc6:arm64 and the Qt libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
outdir=$(realpath -m "${1:-dist}")
jobs=${PELYX_JOBS:-$(nproc)}
sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo

# ---- What the builds need ------------------------------------------------------------
scripts/install-deps.sh
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture"
  $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q
fi
packages=(crossbuild-essential-arm64 qemu-user-static binfmt-support lintian
          desktop-file-utils appstream ccache qt6-base-dev-tools
          qt6-base-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libncurses-dev:arm64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # (a fresh arm64 architecture needs its package lists; an update costs seconds)
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# arm64 programs started by a test program (pelyx and pelyx-sim) need the kernel to hand
# them to qemu: register the interpreter with binfmt_misc where that is allowed.
binfmt=/proc/sys/fs/binfmt_misc
if [[ ! -e $binfmt/register ]]; then
  $sudo mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
fi
if [[ -e $binfmt/register && ! -e $binfmt/qemu-aarch64 ]]; then
  $sudo update-binfmts --enable qemu-aarch64 2>/dev/null ||
    $sudo sh -c "cat /usr/lib/binfmt.d/qemu-aarch64.conf > $binfmt/register" 2>/dev/null || true
fi
have_binfmt=false
[[ -e $binfmt/qemu-aarch64 ]] && grep -qx enabled "$binfmt/qemu-aarch64" && have_binfmt=true

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Debian's usual hardening: fortified functions, stack protector, read-only relocations.
# The hardening makes the compilers check more results; what they find is shown, and the
# Release stage of scripts/test.sh is the build that fails on warnings.
hardening=(-DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong"
           -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" -DPELYX_WERROR=OFF)

mkdir -p "$outdir"
version=$(sed -n 's/^project(pelyx-config VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# Makes the package of build folder $1 for Debian architecture $2 and moves it to outdir.
make_package() {
  local build=$1 arch=$2
  rm -rf "$build/cpack"
  # dpkg-shlibdeps reads the libraries and symbol files of the host architecture it is
  # told (DEB_HOST_ARCH) and uses that architecture's objdump.
  (cd "$build" && DEB_HOST_ARCH=$arch cpack -G DEB -B "$build/cpack" >"$build/cpack.log") || {
    cat "$build/cpack.log"
    return 1
  }
  local deb="$build/cpack/pelyx-config_${version}_${arch}.deb"
  [[ -f $deb ]] || { echo "no $deb" >&2; ls "$build/cpack" >&2; return 1; }
  mv -f "$deb" "$outdir/"
  echo "-- $outdir/$(basename "$deb"): $(du -h "$outdir/$(basename "$deb")" | cut -f1)"
  dpkg-deb -f "$outdir/$(basename "$deb")" Depends | sed 's/^/   Depends: /'
}

# ---- amd64 ---------------------------------------------------------------------------
echo "== amd64 package"
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPELYX_TESTS=OFF -DPELYX_BENCH=OFF "${launcher[@]}" "${hardening[@]}" >/dev/null
started=$SECONDS
ninja -C build-deb -j"$jobs"
echo "-- amd64 build: $((SECONDS - started)) s, build-deb/ $(du -sh build-deb | cut -f1)"
make_package "$root/build-deb" amd64

# ---- arm64 ---------------------------------------------------------------------------
echo "== arm64 package (cross build)"
cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux-gnu.cmake" \
  -DPELYX_TESTS=ON -DPELYX_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  "${launcher[@]}" "${hardening[@]}" >/dev/null
# The programs, what the package installs besides, and the test programs that need no
# display; the window tests are not built for arm64 (cpack then builds nothing more).
arm64_tests=(codec_tests ais_tests receiver_tests link_tests config_tests app_core_tests views_tests sim_tests
             tools_tests)
started=$SECONDS
ninja -C build-arm64 -j"$jobs" pelyx-config pelyx pelyx-sim pelyx-docs "${arm64_tests[@]}"
echo "-- arm64 build: $((SECONDS - started)) s, build-arm64/ $(du -sh build-arm64 | cut -f1)"

echo "== arm64 tests under qemu-user (binfmt_misc: $have_binfmt)"
started=$SECONDS
aarch64-linux-gnu-readelf -h build-arm64/tools/pelyx | grep -q 'Machine:.*AArch64' ||
  { echo "build-arm64/tools/pelyx is no arm64 program" >&2; exit 1; }
qemu=(qemu-aarch64-static)
failed=0
for test in "${arm64_tests[@]}"; do
  binary=build-arm64/tests/$test
  [[ -x $binary ]] || continue
  # qemu-user of Debian 12 (7.2) does not carry out the termios2 requests (TCGETS2,
  # TCSETS2) with which the serial component sets any rate, so no serial port (nor
  # pseudo-terminal) opens under it: the tests that open one run on the target itself.
  # Everything else runs, the TCP link and the programs' own tests included.
  case $test in
    link_tests) filter=(--gtest_filter=-Comm.*:CommTest.*:CommClose.*:ConnectionManagerTest.*:HangUpTest.*:OpenFailureCause.*) ;;
    receiver_tests)
      filter=(--gtest_filter=-ReceiverConnectionTest.Identifies*:ReceiverConnectionTest.Commands*:ReceiverConnectionTest.TheRestartWait*:ReceiverConnectionTest.APortThatHangsUp*) ;;
    tools_tests)
      # The monitor's tests serve the simulated receiver on a pseudo-terminal too; only
      # its refused arguments run here.
      monitor=PelyxMonitor.TheScreen*:PelyxMonitor.CtrlC*:PelyxMonitor.ATerminal*:PelyxMonitor.APort*:PelyxMonitor.Piped*:PelyxMonitor.TheEnd*:PelyxMonitor.TheShare*
      # So do the check's tests against the receiver; its refused arguments and help run.
      check=CheckCommand.AWorking*:CheckCommand.AReceiver*:CheckCommand.Damaged*:CheckCommand.ALink*
      filter=(--gtest_filter=-DeviceCommands.*:DeviceSession.AutomaticDetectionFindsTheReceiverBehindASilentPort:DeviceSession.TheReconnectionAfterTheRestartTriesTheIdentifiedPortFirst:$monitor:$check) ;;
    *) filter=() ;;
  esac
  # Without binfmt_misc the kernel cannot start the arm64 pelyx and pelyx-sim that
  # some tools tests start themselves; the golden comparison below covers pelyx decode.
  if [[ $test == tools_tests && $have_binfmt == false ]]; then
    filter=(--gtest_filter=-DeviceCommands.*:PelyxCommand*:Golden*:PelyxMonitor.*:CheckCommand.*)
  fi
  echo "-- $test"
  if ! "${qemu[@]}" "$binary" "${filter[@]}" >"build-arm64/$test.log" 2>&1; then
    failed=1
    tail -n 40 "build-arm64/$test.log"
  fi
  grep -E '^\[  PASSED  \]|^\[  FAILED  \]|tests? from .* ran' "build-arm64/$test.log" | tail -n 3
done

echo "-- pelyx decode of every recording under qemu, against the golden output"
golden=0 differ=0
for folder in ais gnss quirks; do
  for recording in tests/data/"$folder"/*; do
    [[ -f $recording ]] || continue
    expected=tests/data/expected/$folder/$(basename "$recording").jsonl
    golden=$((golden + 1))
    if ! "${qemu[@]}" build-arm64/tools/pelyx decode --stores --targets \
        --now "2026-01-01 12:00:00" "$recording" | cmp -s - "$expected"; then
      echo "differs: $recording" >&2
      differ=$((differ + 1))
    fi
  done
done
echo "$((golden - differ)) of $golden recordings give the golden output"
((differ == 0 && failed == 0)) || { echo "arm64 tests failed" >&2; exit 1; }
"${qemu[@]}" build-arm64/tools/pelyx --version
echo "-- arm64 tests: $((SECONDS - started)) s"

make_package "$root/build-arm64" arm64

# ---- lintian -------------------------------------------------------------------------
echo "== lintian"
lintian_failed=0
for deb in "$outdir"/pelyx-config_"${version}"_{amd64,arm64}.deb; do
  echo "-- $(basename "$deb")"
  # Errors fail; warnings and notes are shown.
  lintian --tag-display-limit 0 --fail-on error "$deb" || lintian_failed=1
done
((lintian_failed == 0)) || { echo "lintian found errors" >&2; exit 1; }
echo "packages in $outdir"
