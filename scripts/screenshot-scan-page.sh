#!/usr/bin/env bash
# Photographs the scan page during and after a scan of the demo tree, and the
# quarantine page, from the real program under Wine, so a person can look at them:
#   scripts/screenshot-scan-page.sh BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with the program and kestro_app_scan_screenshots
# built; the pictures go to OUTPUT_FOLDER (default BUILD_TREE/screenshots) as
# scan-page-during.png, scan-page-finished.png, scan-page-after.png and
# quarantine-page.png. Runs inside its own virtual display with the tree's own
# Wine prefix.
set -euo pipefail
shot_name=screenshot-scan-page
. "$(dirname "$0")/screenshot-common.sh"
shot_help_or_usage 9 "$@"
shot_folders "$1" "${2:-$1/screenshots}"
helper="$tree/tests/kestro_app_scan_screenshots.exe"
shot_need "build kestro_antivirus and kestro_app_scan_screenshots first" "$helper" "$tree/out/KESTRO Antivirus.exe"
shot_need_tool convert
export WINEPREFIX="$tree/wineprefix"

inner() {
  local work
  work=$(mktemp -d /tmp/kestro-screens.XXXXXX)
  local status=0
  local win_program win_work win_shots
  win_program=$("$tree/wine-run.sh" winepath -w "$tree/out" 2>/dev/null | tr -d '\r')
  win_work=$("$tree/wine-run.sh" winepath -w "$work" 2>/dev/null | tr -d '\r')
  mkdir -p "$work/shots"
  win_shots=$("$tree/wine-run.sh" winepath -w "$work/shots" 2>/dev/null | tr -d '\r')
  "$tree/wine-run.sh" "$helper" "$win_program" "$win_work" "$win_shots" || status=1
  for bmp in "$work"/shots/*.bmp; do
    [ -f "$bmp" ] || continue
    local name
    name=$(basename "$bmp" .bmp)
    convert "$bmp" "$out/$name.png" && echo "saved $out/$name.png"
  done
  shot_end_wine
  rm -rf "$work"
  return $status
}

shot_run_in_display 1024x768x24 "$tree" "$out"
