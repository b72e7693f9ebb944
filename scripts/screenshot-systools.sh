#!/usr/bin/env bash
# Photographs the process manager's detail window so a person can look at it
# (the tabs of the tools page come from the real program: screenshot-app.sh):
#   scripts/screenshot-systools.sh BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with kestro_systools_screenshot built; the pictures
# go to OUTPUT_FOLDER (default docs/screenshots of the source tree) as
# process-detail.png and process-modules.png. Runs inside its own virtual
# display with the tree's own Wine prefix.
set -euo pipefail
shot_name=screenshot-systools
. "$(dirname "$0")/screenshot-common.sh"
shot_help_or_usage 9 "$@"
shot_folders "$1" "${2:-$(dirname "$0")/../docs/screenshots}"
helper="$tree/tests/kestro_systools_screenshot.exe"
shot_need "build kestro_systools_screenshot first" "$helper"
shot_need_tool convert
export WINEPREFIX="$tree/wineprefix"

inner() {
  "$tree/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
  local work status=0
  work=$(mktemp -d)
  local bmp
  bmp=$("$tree/wine-run.sh" winepath -w "$work" 2>/dev/null | tr -d '\r')
  for shot in detail:process-detail:2 modules:process-modules:2; do
    IFS=: read -r mode name seconds <<<"$shot"
    if "$tree/wine-run.sh" "$helper" "$mode" "$bmp\\$name.bmp" "$seconds" >/dev/null 2>&1 &&
       convert "$work/$name.bmp" "$out/$name.png"; then
      echo "saved $out/$name.png"
    else
      echo "screenshot-systools: could not photograph $mode" >&2
      status=1
    fi
  done
  rm -rf "$work"
  shot_end_wine
  return $status
}

shot_run_in_display 1024x768x24 "$tree" "$out"
