#!/usr/bin/env bash
# Photographs the setup's wizard as a user sees it: the welcome page, and the
# finish page after an install through the wizard, each cropped to its window:
#   scripts/screenshot-setup.sh BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with kestro_setup and kestro_app_driver built; the
# pictures go to OUTPUT_FOLDER (default docs/screenshots) as setup-welcome.png
# and setup-finish.png. Runs in its own virtual display with a Wine prefix of
# its own (BUILD_TREE/wineprefix-setup), which the install goes into; the
# program is never started.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ] || [ $# -lt 1 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  [ $# -ge 1 ] && exit 0 || exit 2
fi
tree=$(cd "$1" && pwd)
out=${2:-$(dirname "$0")/../docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
driver="$tree/tests/kestro_app_driver.exe"
setup=$(ls "$tree"/dist/KESTRO-Antivirus-*-x64-setup.exe 2>/dev/null | head -n 1 || true)
for needed in "$setup" "$driver"; do
  if [ -z "$needed" ] || [ ! -f "$needed" ]; then
    echo "screenshot-setup: missing ${needed:-the setup} (build kestro_setup and kestro_app_driver first)" >&2
    exit 1
  fi
done
command -v import >/dev/null || { echo "screenshot-setup: 'import' (imagemagick) is needed" >&2; exit 1; }
export WINEPREFIX="$tree/wineprefix-setup"
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine_bin="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[ -x "$wine_bin" ] || wine_bin="$(command -v wine)"
run() { "$wine_bin" "$@" 2>/dev/null | tr -d '\r'; }

# The wizard is a dialog window (#32770), the only one on this display.
readonly wizard='#32770'

# shot NAME: the screen cropped to the wizard.
shot() {
  local geometry
  geometry=$(run "$driver" rect "$wizard") || { echo "screenshot-setup: no wizard for $1" >&2; return 1; }
  read -r x y w h <<<"$geometry"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$1.png"
  echo "saved $out/$1.png"
}

# next BUTTON: clicks the wizard's BUTTON and lets the next page draw.
next() {
  run "$driver" click-button "$1" "$wizard" >/dev/null || { echo "screenshot-setup: no button $1" >&2; return 1; }
  sleep 1.5
}

inner() {
  [ -f "$WINEPREFIX/system.reg" ] || "$wine_bin" wineboot -i >/dev/null 2>&1 || true
  wineserver -p 60 || true
  "$wine_bin" "$setup" >/dev/null 2>&1 &
  local pid=$!
  local status=0
  if run "$driver" wait-window "$wizard" 60 >/dev/null; then
    sleep 1.5
    shot setup-welcome || status=1
    # Welcome, components, folder, then the files; the finish page last.
    next "&Next >" && next "&Next >" && next "&Install" || status=1
    if ! run "$driver" wait-button "&Finish" "$wizard" 180 >/dev/null; then
      echo "screenshot-setup: the finish page did not appear" >&2
      status=1
    fi
    sleep 1.5
    shot setup-finish || status=1
  else
    echo "screenshot-setup: the setup's wizard did not appear" >&2
    status=1
  fi
  # The finish page is left unanswered: the program is not started.
  wineserver -k || true
  wineserver -w || true
  wait "$pid" || true
  return $status
}

if [ -n "${KESTRO_SCREENSHOT_IN_XVFB:-}" ]; then
  inner
else
  export KESTRO_SCREENSHOT_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$tree" "$out"
fi
