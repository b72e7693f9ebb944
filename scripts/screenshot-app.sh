#!/usr/bin/env bash
# Photographs the desktop program as a user sees it: the splash while it loads,
# then every page of the main window (and the status page with its details
# open), each cropped to its window:
#   scripts/screenshot-app.sh [--dpi N]... [--all-dpi] BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with kestro_antivirus and kestro_app_driver built;
# the pictures go to OUTPUT_FOLDER (default docs/screenshots) as splash.png,
# status.png, status-details.png, scan.png, options.png, tools.png (and
# tools-services.png, tools-performance.png, tools-quarantine.png), update.png
# and about.png. --dpi N (repeatable) takes them at N DPI instead of 96, named
# with a "-Ndpi" suffix (status-120dpi.png); --all-dpi takes 96, 120 and 144.
# Runs in its own virtual display with the tree's own Wine prefix; the
# program's settings in that prefix start from their defaults, and the prefix's
# DPI is set back to 96 at the end.
set -euo pipefail
shot_name=screenshot-app
. "$(dirname "$0")/screenshot-common.sh"
usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; }
dpis=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --dpi) dpis+=("${2:?--dpi needs a number}"); shift 2 ;;
    --all-dpi) dpis+=(96 120 144); shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { usage; exit 2; }
[ ${#dpis[@]} -gt 0 ] || dpis=(96)
shot_folders "$1" "${2:-$(dirname "$0")/../docs/screenshots}"
shot_program_and_driver

suffix=""
# shot NAME CLASS: the screen cropped to the window of that class.
shot() { shot_window "$1$suffix.png" "$2"; }

# set_dpi N: the prefix's screen DPI, read by each program when it starts.
set_dpi() {
  run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}

# One run of the program at the DPI set, every picture taken.
photograph() {
  run reg delete 'HKCU\Software\KESTRO' /f >/dev/null || true
  "$tree/wine-run.sh" "$program" >/dev/null 2>&1 &
  local pid=$!
  local status=0
  if run "$driver" wait-window KestroSplashWindow 60 >/dev/null; then
    sleep 0.3
    shot splash KestroSplashWindow || status=1
  else
    echo "screenshot-app: the splash did not appear" >&2
    status=1
  fi
  if run "$driver" wait-window KestroMainWindow 60 >/dev/null; then
    sleep 1
    shot status KestroMainWindow || status=1
    run "$driver" click-button More >/dev/null && sleep 1.2
    shot status-details KestroMainWindow || status=1
    run "$driver" click-button Fewer >/dev/null && sleep 1
    local index=1
    for page in scan options tools update about; do
      run "$driver" page "$index" >/dev/null
      sleep 1
      shot "$page" KestroMainWindow || status=1
      if [ "$page" = tools ]; then
        # The tools page's other tabs (the first is tools.png).
        local tab=2
        for name in tools-services tools-performance tools-quarantine; do
          run "$driver" tools-tab "$tab" >/dev/null
          sleep 1.5
          shot "$name" KestroMainWindow || status=1
          tab=$((tab + 1))
        done
        run "$driver" tools-tab 1 >/dev/null
      fi
      index=$((index + 1))
    done
    shot_close_program || status=1
  else
    echo "screenshot-app: the main window did not appear" >&2
    status=1
  fi
  shot_program_gone "$pid"
  return $status
}

inner() {
  run cmd /c exit 0 >/dev/null || true
  local status=0
  for dpi in "${dpis[@]}"; do
    shot_end_wine
    set_dpi "$dpi"
    wineserver -p 60 || true
    suffix=""
    [ "$dpi" = 96 ] || suffix="-${dpi}dpi"
    photograph || status=1
  done
  set_dpi 96
  shot_end_wine
  return $status
}

# Room for the main window at 144 DPI (1227 by 917 pixels).
args=()
for dpi in "${dpis[@]}"; do args+=(--dpi "$dpi"); done
shot_run_in_display 1600x1200x24 "${args[@]}" "$tree" "$out"
