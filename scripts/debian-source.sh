# Shared by the scripts that cross-build a library from Debian's source package
# (sourced, not run): root commands, the deb-src entry, and the unpacked source
# kept in a cache. Callers define log() first.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The source package needs a deb-src entry for bookworm main. Add one in a file of
# our own when apt knows no source for PACKAGE yet.
ensure_source_entry() {  # ensure_source_entry PACKAGE
  if apt-cache showsrc "$1" 2>/dev/null | grep -q "^Package: $1\$"; then
    return
  fi
  local list=/etc/apt/sources.list.d/kestro-src.list
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  # apt refuses two entries for one archive with different keyrings: name the
  # keyring exactly when the existing entries do.
  local options=""
  if grep -rqs "$keyring" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    options="[signed-by=$keyring] "
  fi
  log "adding $list (deb-src for bookworm main) and updating the package lists"
  echo "deb-src ${options}http://deb.debian.org/debian bookworm main" | as_root tee "$list" >/dev/null
  as_root apt-get update -q
}

# Prints the folder of PACKAGE's unpacked source under CACHE/src, fetching it
# with apt-get source when it is not there yet. PREPARE, when given, is a
# function run in the fresh folder before it counts as unpacked.
fetch_debian_source() {  # fetch_debian_source PACKAGE CACHE [PREPARE]
  local package=$1 cache=$2 prepare=${3:-}
  local found
  found=$(find "$cache/src" -maxdepth 1 -type d -name "$package-*" 2>/dev/null | head -n 1)
  if [ -n "$found" ] && [ -f "$found/.kestro-unpacked" ]; then
    echo "$found"
    return
  fi
  command -v dpkg-source >/dev/null || as_root apt-get install -y -q --no-install-recommends dpkg-dev >&2
  ensure_source_entry "$package" >&2
  rm -rf "$cache/src"
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt-get source -q "$package" >&2)
  found=$(find "$cache/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  [ -n "$found" ] || { log "apt-get source produced no $package folder" >&2; exit 1; }
  if [ -n "$prepare" ]; then "$prepare" "$found" >&2 || exit 1; fi
  touch "$found/.kestro-unpacked"
  echo "$found"
}
