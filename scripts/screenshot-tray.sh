#!/usr/bin/env bash
# Photographs the notification icon's menu and the USB guard's balloon:
#   scripts/screenshot-tray.sh BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with kestro_antivirus and kestro_app_driver built.
# The program starts with its defaults in the tree's own Wine prefix; a stick
# with a shortcut worm's (harmless) layout arrives as a removable drive, and the
# balloon with the check's result is taken, then the icon's menu. The pictures
# go to OUTPUT_FOLDER (default docs/screenshots) as tray-balloon.png and
# tray-menu.png. Runs in its own virtual display.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ] || [ $# -lt 1 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  [ $# -ge 1 ] && exit 0 || exit 2
fi
tree=$(cd "$1" && pwd)
out=${2:-$(dirname "$0")/../docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
program="$tree/out/KESTRO Antivirus.exe"
driver="$tree/tests/kestro_app_driver.exe"
for needed in "$program" "$driver"; do
  if [ ! -f "$needed" ]; then
    echo "screenshot-tray: missing $needed (build kestro_antivirus and kestro_app_driver first)" >&2
    exit 1
  fi
done
command -v import >/dev/null || { echo "screenshot-tray: 'import' (imagemagick) is needed" >&2; exit 1; }
export WINEPREFIX="$tree/wineprefix"
run() { "$tree/wine-run.sh" "$@" 2>/dev/null | tr -d '\r'; }
stick='C:\kestro-screenshot-stick'
stick_unix="$WINEPREFIX/drive_c/kestro-screenshot-stick"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

inner() {
  run cmd /c exit 0 >/dev/null || true
  wineserver -p 60 || true
  run reg delete 'HKCU\Software\KESTRO' /f >/dev/null || true
  rm -rf "$stick_unix"
  run "$driver" make-worm-stick "$stick" >/dev/null
  local letter=S
  "$tree/wine-run.sh" "$program" >/dev/null 2>&1 &
  local pid=$!
  local status=0
  if run "$driver" wait-window KestroMainWindow 90 >/dev/null; then
    sleep 1
    run "$driver" add-drive "$letter" "$stick" >/dev/null || { echo "screenshot-tray: no drive" >&2; status=1; }
    if run "$driver" wait-tray-text "found on $letter:" 30 >/dev/null; then
      # The notification area shows a balloon a moment after it is asked for.
      sleep 2.5
      import -window root -crop 930x700+0+0 +repage "$out/tray-balloon.png"
      echo "saved $out/tray-balloon.png"
    else
      echo "screenshot-tray: no result balloon" >&2
      status=1
    fi
    # The icon is at the top left (Wine's notification area without a taskbar):
    # the menu opens under it, as a right click there opens it.
    sleep 8
    run "$driver" tray-menu 14 38 >/dev/null
    sleep 1.5
    import -window root -crop 560x260+0+0 +repage "$out/tray-menu.png"
    echo "saved $out/tray-menu.png"
    run "$driver" remove-drive "$letter" >/dev/null || true
    run "$driver" close >/dev/null
    run "$driver" answer "KESTRO Antivirus" yes 10 >/dev/null || status=1
  else
    echo "screenshot-tray: the main window did not appear" >&2
    status=1
  fi
  wait "$pid" || true
  run reg delete "$run_key" /v "KESTRO Antivirus" /f >/dev/null || true
  rm -rf "$stick_unix"
  wineserver -k || true
  wineserver -w || true
  return $status
}

if [ -n "${KESTRO_SCREENSHOT_IN_XVFB:-}" ]; then
  inner
else
  export KESTRO_SCREENSHOT_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$tree" "$out"
fi
