#!/usr/bin/env bash
# The false-positive check: scans the Windows programs, libraries, scripts and
# web pages that Debian packages ship (none of them written here, none of them
# malware) with kestro-scan and with the Windows build's kestro-scan.exe under
# Wine, prints the packages, their file counts and every detection, and fails
# when anything at all is reported.
#
#   scripts/fp-scan.sh [NATIVE_TREE] [WINDOWS_TREE]     (default build/native build/win64)
#
# The packages are fetched with `apt-get download` into a cache under
# build/fp-scan and unpacked there with dpkg-deb; nothing is installed. apt
# runs with its own package lists in the cache (amd64 and i386, for Wine's x86
# libraries) so that the machine's apt configuration is left as it is. A
# second run reuses the cache; remove build/fp-scan to fetch afresh.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build/native}" && pwd)"
windows="$(cd "${2:-$root/build/win64}" && pwd)"
cache="$root/build/fp-scan"
apt_dir="$cache/apt"
debs="$cache/debs"
tree="$cache/tree"
results="$cache/results"

# "group|package": what each package stands for, then its name (arch-qualified
# where it is not the machine's own).
packages=(
  "Wine PE libraries x64|libwine"
  "Wine PE libraries x86|libwine:i386"
  "Mono assemblies|libmono-corlib4.5-cil"
  "Mono assemblies|mono-4.0-gac"
  "Mono assemblies|libmono-system4.0-cil"
  "Mono assemblies|libmono-system-core4.0-cil"
  "Mono assemblies|libmono-system-xml4.0-cil"
  "Mono assemblies|libmono-system-data4.0-cil"
  "Mono assemblies|libmono-system-web4.0-cil"
  "Mono assemblies|libmono-system-windows-forms4.0-cil"
  "Mono assemblies|libmono-system-drawing4.0-cil"
  "Mono assemblies|libmono-system-net-http4.0-cil"
  "Mono assemblies|libmono-microsoft-csharp4.0-cil"
  "Mono assemblies|mono-mcs"
  "Mono assemblies|libmono-system-configuration4.0-cil"
  "Mono assemblies|libmono-system-xml-linq4.0-cil"
  "Mono assemblies|libmono-system-runtime-serialization4.0-cil"
  "Mono assemblies|libmono-system-servicemodel4.0a-cil"
  "Mono assemblies|libmono-system-web-services4.0-cil"
  "Mono assemblies|libmono-system-data-linq4.0-cil"
  "Mono assemblies|libmono-system-security4.0-cil"
  "Mono assemblies|libmono-system-design4.0-cil"
  "Mono assemblies|libmono-system-xaml4.0-cil"
  "Mono assemblies|libmono-windowsbase4.0-cil"
  "Mono assemblies|libmono-system-numerics4.0-cil"
  "Mono assemblies|libmono-system-transactions4.0-cil"
  "Mono assemblies|libmono-system-net4.0-cil"
  "Mono assemblies|libmono-cecil-cil"
  "Mono assemblies|libnunit-framework2.6.3-cil"
  "Mono assemblies|libnunit-core2.6.3-cil"
  "Mono assemblies|libnunit-util2.6.3-cil"
  "Mono assemblies|libnunit-console-runner2.6.3-cil"
  "Mono assemblies|nunit-console"
  "mingw-w64 runtime|mingw-w64-x86-64-dev"
  "mingw-w64 runtime|mingw-w64-i686-dev"
  "mingw-w64 runtime|gcc-mingw-w64-x86-64-posix-runtime"
  "mingw-w64 runtime|gcc-mingw-w64-i686-posix-runtime"
  "mingw-w64 runtime|g++-mingw-w64-x86-64-posix"
  "mingw-w64 runtime|libz-mingw-w64"
  "NSIS stubs and plugins|nsis-common"
  "NSIS stubs and plugins|nsis"
  "EFI loaders|shim-signed"
  "EFI loaders|shim-unsigned"
  "EFI loaders|grub-efi-amd64-signed"
  "EFI loaders|grub-efi-amd64-bin"
  "EFI loaders|systemd-boot-efi"
  "EFI loaders|ipxe"
  "Scripts and web pages|python3.11-doc"
  "Scripts and web pages|nodejs-doc"
  "Scripts and web pages|python3-django"
  "Scripts and web pages|phpmyadmin"
  "Scripts and web pages|roundcube-core"
  "Scripts and web pages|mediawiki"
  "Scripts and web pages|postgresql-doc-15"
  "Scripts and web pages|libstdc++-12-doc"
)

apt_options=(-q -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "APT::Architectures::=amd64" -o "APT::Architectures::=i386")
# As root apt would hand the download to its unprivileged user, who cannot
# write into the cache of the person running this.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

# The names the scan checks: the last three characters, any case, inside this
# list (as the walk's candidate rule), at most 10,485,760 bytes.
candidate_list="EXE SYS OCX DLL VBS VBE PHP BAT CMD HTM HTML COM LNK EML"
is_candidate_name() {
  local tail="${1: -3}"
  [ ${#1} -ge 3 ] || tail="$1"
  [[ "$candidate_list" == *"${tail^^}"* ]]
}

fetch() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$debs"
  if ! compgen -G "$apt_dir/lists/*_Packages*" >/dev/null; then
    echo "== apt-get update (private lists in $apt_dir)"
    apt-get "${apt_options[@]}" update >/dev/null
  fi
  local wanted=() entry pkg
  for entry in "${packages[@]}"; do
    pkg="${entry#*|}"
    [ -f "$debs/$pkg.deb" ] || wanted+=("$pkg")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  echo "== apt-get download ${#wanted[@]} packages into $debs"
  local fetching="$debs/fetching"
  rm -rf "$fetching" && mkdir -p "$fetching"
  for pkg in "${wanted[@]}"; do
    (cd "$fetching" && apt-get "${apt_options[@]}" download "$pkg" >/dev/null)
    local got=("$fetching"/*.deb)
    [ ${#got[@]} -eq 1 ] && [ -f "${got[0]}" ] || { echo "fp-scan: could not fetch $pkg" >&2; exit 2; }
    mv "${got[0]}" "$debs/$pkg.deb"
  done
  rmdir "$fetching"
}

# Unpacks each package once into tree/<package>. A PE image under a name the
# scan passes over (.efi, .efi.signed, .drv, .acm, .cpl, ...) gets a copy named
# "<name>.exe" beside it, so that the program checks look at it too.
unpack() {
  local entry pkg dest
  for entry in "${packages[@]}"; do
    pkg="${entry#*|}"
    dest="$tree/$pkg"
    [ -f "$dest/.unpacked" ] && continue
    rm -rf "$dest" && mkdir -p "$dest"
    dpkg-deb -x "$debs/$pkg.deb" "$dest"
    while IFS= read -r -d '' file; do
      is_candidate_name "${file##*/}" && continue
      [ "$(head -c 2 "$file" | tr -d '\0')" = "MZ" ] || continue
      cp "$file" "$file.exe"
    done < <(find "$dest" -type f -size +63c -print0)
    touch "$dest/.unpacked"
  done
}

# Files of one unpacked package and, of those, the ones the scan checks.
count_files() {
  local dest="$1" all=0 checked=0 name size
  while IFS=$'\t' read -r -d '' size name; do
    all=$((all + 1))
    if is_candidate_name "$name" && [ "$size" -le 10485760 ]; then checked=$((checked + 1)); fi
  done < <(find "$dest" -type f ! -name .unpacked -printf '%s\t%f\0')
  echo "$all $checked"
}

# One scanner over every package, one run per package: its detections (stdout)
# and its summary (stderr) are kept per package.
scan_with() {
  local label="$1"; shift
  local out="$results/$label"
  rm -rf "$out" && mkdir -p "$out"
  local entry pkg status try
  for entry in "${packages[@]}"; do
    pkg="${entry#*|}"
    # A run that ends without the scanner's summary line never got to scan (now
    # and then a Wine process exits at start with status 1 and no output): it
    # is run again, at most twice, and counted.
    for try in 1 2 3; do
      status=0
      "$@" "$(target_path "$label" "$tree/$pkg")" >"$out/$pkg.found" 2>"$out/$pkg.err" || status=$?
      grep -q "Scanning completed !" "$out/$pkg.err" && break
      [ "$try" -lt 3 ] && echo "$pkg" >>"$out/restarted"
    done
    echo "$status" >"$out/$pkg.status"
  done
}

target_path() {
  if [ "$1" = windows ]; then echo "Z:${2//\//\\}"; else echo "$2"; fi
}

[ -x "$native/out/kestro-scan" ] || { echo "fp-scan: $native/out/kestro-scan is not built" >&2; exit 2; }
[ -f "$windows/out/kestro-scan.exe" ] || { echo "fp-scan: $windows/out/kestro-scan.exe is not built" >&2; exit 2; }

fetch
unpack
mkdir -p "$results"
echo "== scanning with $native/out/kestro-scan"
scan_with native "$native/out/kestro-scan" -j 2
echo "== scanning with $windows/out/kestro-scan.exe under Wine"
scan_with windows "$windows/wine-run.sh" "$windows/out/kestro-scan.exe" -j 2

echo
printf '%-23s %-44s %7s %7s %7s %7s %7s\n' "group" "package" "files" "checked" "walked" "native" "windows"
total_all=0 total_checked=0 total_walked=0 total_found=0 failures=0
for entry in "${packages[@]}"; do
  group="${entry%%|*}" pkg="${entry#*|}"
  read -r all checked < <(count_files "$tree/$pkg")
  total_all=$((total_all + all)) total_checked=$((total_checked + checked))
  # Files each scanner's walk visited, from its summary line: proof that both
  # really went through the package (the native count stands in the table).
  walked=()
  for label in native windows; do
    count=$(sed -n 's/.*Scanning completed ! \([0-9]*\) files scanned.*/\1/p' "$results/$label/$pkg.err")
    walked+=("${count:-none}")
  done
  if [ "${walked[0]}" != "${walked[1]}" ] || [ "${walked[0]}" = none ]; then
    failures=$((failures + 1))
    echo "fp-scan: $pkg: the scanners walked ${walked[0]} and ${walked[1]} files"
  else
    total_walked=$((total_walked + walked[0]))
  fi
  cells=()
  for label in native windows; do
    found=$(grep -c . "$results/$label/$pkg.found" || true)
    status=$(cat "$results/$label/$pkg.status")
    total_found=$((total_found + found))
    if [ "$status" != 0 ]; then failures=$((failures + 1)); cells+=("exit $status"); else cells+=("$found"); fi
  done
  printf '%-23s %-44s %7d %7d %7s %7s %7s\n' "$group" "$pkg" "$all" "$checked" "${walked[0]}" "${cells[0]}" "${cells[1]}"
done
printf '%-23s %-44s %7d %7d %7d\n' "total" "${#packages[@]} packages" "$total_all" "$total_checked" "$total_walked"
echo "(files: the unpacked files, .exe copies of other-named PE images included; checked: those whose"
echo " names and sizes the scan takes; walked: the files both scanners' walks visited, by their own"
echo " summaries; native, windows: detections of kestro-scan and of kestro-scan.exe under Wine)"

for label in native windows; do
  for entry in "${packages[@]}"; do
    pkg="${entry#*|}"
    if [ -s "$results/$label/$pkg.found" ]; then
      echo "-- $label detections in $pkg:"
      sed 's/^/   /' "$results/$label/$pkg.found"
    fi
    if [ "$(cat "$results/$label/$pkg.status")" != 0 ]; then
      echo "-- $label scan of $pkg exited $(cat "$results/$label/$pkg.status"):"
      sed 's/^/   /' "$results/$label/$pkg.err"
    fi
  done
done

for label in native windows; do
  if [ -f "$results/$label/restarted" ]; then
    echo "-- $label runs started again after ending without a summary: $(sort "$results/$label/restarted" | uniq -c | tr '\n' ' ')"
  fi
done

if [ "$total_found" -ne 0 ] || [ "$failures" -ne 0 ]; then
  echo "fp-scan: FAILED: $total_found detections, $failures scans not clean"
  exit 1
fi
echo "fp-scan: $total_checked files checked by each scanner ($total_all unpacked), 0 detections"
