#!/usr/bin/env bash
# Fetches Debian's libsodium source package and cross-builds its static library
# for 64-bit or 32-bit Windows (mingw-w64), for the update signatures (Ed25519,
# SHA-256, scrypt). Everything lands in a cache outside the work tree; no
# third-party source is ever placed in the checkout.
#
#   KESTRO_LIBSODIUM_CACHE  cache folder (default ~/.cache/kestro/libsodium)
#
# Layout of the cache:
#   src/libsodium-*/    the unpacked source package
#   build-win64/        the cross build (build-win32/ for 32-bit Windows)
#   win64/include/      sodium.h and sodium/*.h (win32/ for 32-bit Windows)
#   win64/lib/          libsodium.a
#   win64/.done         written last; when present, the script does nothing
#
# Usage: scripts/build-libsodium-win64.sh [--arch x86_64|i686]
set -euo pipefail

cache="${KESTRO_LIBSODIUM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestro/libsodium}"
arch=x86_64
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch="${2:-}"; shift ;;
    --arch=*) arch="${1#--arch=}" ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build-libsodium-win64: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$arch" in
  x86_64) flavour=win64 ;;
  i686) flavour=win32 ;;
  *) echo "build-libsodium-win64: unknown architecture '$arch' (x86_64 or i686)" >&2; exit 2 ;;
esac
host="$arch-w64-mingw32"

log() { echo "build-libsodium-win64: $*"; }

# One run at a time per cache (several build trees may configure at once).
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

if [ -f "$cache/$flavour/.done" ]; then
  log "already built in $cache/$flavour"
  exit 0
fi

. "$(dirname "$0")/debian-source.sh"

# Debian's source carries no generated configure script: make it.
prepare_libsodium() {
  local tool
  for tool in autoreconf libtoolize; do
    command -v "$tool" >/dev/null || as_root apt-get install -y -q --no-install-recommends autoconf automake libtool
  done
  (cd "$1" && autoreconf -fi) || { log "autoreconf failed in $1"; return 1; }
}

src=$(fetch_debian_source libsodium "$cache" prepare_libsodium)
log "source in $src"

build="$cache/build-$flavour"
rm -rf "$build" "$cache/$flavour"
mkdir -p "$build"
# A static library only, built out of the source tree so both flavours share it.
# --disable-ssp: the stack protector would need libssp beside every program.
(cd "$build" && "$src/configure" --host="$host" --prefix="$cache/$flavour" \
  --disable-shared --enable-static --disable-ssp --disable-dependency-tracking \
  CFLAGS="-O2") >"$cache/configure-$flavour.log" 2>&1 \
  || { log "configure failed, see $cache/configure-$flavour.log"; exit 1; }
jobs="${KESTRO_JOBS:-2}"
(cd "$build" && make -j "$jobs" && make install) >"$cache/build-$flavour.log" 2>&1 \
  || { log "build failed, see $cache/build-$flavour.log"; exit 1; }

[ -f "$cache/$flavour/lib/libsodium.a" ] || { log "no libsodium.a in $cache/$flavour/lib"; exit 1; }
touch "$cache/$flavour/.done"
log "built $cache/$flavour/lib/libsodium.a"
