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
shot_name=screenshot-tray
. "$(dirname "$0")/screenshot-common.sh"
shot_help_or_usage 9 "$@"
shot_folders "$1" "${2:-$(dirname "$0")/../docs/screenshots}"
shot_program_and_driver
stick='C:\kestro-screenshot-stick'
stick_unix="$WINEPREFIX/drive_c/kestro-screenshot-stick"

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
    shot_close_program || status=1
  else
    echo "screenshot-tray: the main window did not appear" >&2
    status=1
  fi
  shot_program_gone "$pid"
  rm -rf "$stick_unix"
  shot_end_wine
  return $status
}

shot_run_in_display 1024x768x24 "$tree" "$out"
