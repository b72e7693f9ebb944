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
shot_name=screenshot-setup
. "$(dirname "$0")/screenshot-common.sh"
shot_help_or_usage 9 "$@"
shot_folders "$1" "${2:-$(dirname "$0")/../docs/screenshots}"
driver="$tree/tests/kestro_app_driver.exe"
setup=$(ls "$tree"/dist/KESTRO-Antivirus-*-x64-setup.exe 2>/dev/null | head -n 1 || true)
shot_need "build kestro_setup and kestro_app_driver first" "$setup" "$driver"
shot_need_tool import
export WINEPREFIX="$tree/wineprefix-setup"
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine_bin="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[ -x "$wine_bin" ] || wine_bin="$(command -v wine)"
run() { "$wine_bin" "$@" 2>/dev/null | tr -d '\r'; }

# The wizard is a dialog window (#32770), the only one on this display.
readonly wizard='#32770'

# shot NAME: the screen cropped to the wizard.
shot() { shot_window "$1.png" "$wizard"; }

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
  shot_end_wine
  wait "$pid" || true
  return $status
}

shot_run_in_display 1024x768x24 "$tree" "$out"
