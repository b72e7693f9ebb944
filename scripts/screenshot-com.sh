#!/usr/bin/env bash
# Photographs the virtual keyboard window and the shell extension's context-menu
# item (as far as Wine draws them) so a person can look at them:
#   scripts/screenshot-com.sh BUILD_TREE [OUTPUT_FOLDER]
# BUILD_TREE is a win64 tree with KESTROKeyboard, KESTROExtc and
# kestro_com_screenshot built; the pictures go to OUTPUT_FOLDER (default
# BUILD_TREE/screenshots) as keyboard.png and context-menu.png. Runs inside its
# own virtual display with the tree's own Wine prefix.
set -euo pipefail
shot_name=screenshot-com
. "$(dirname "$0")/screenshot-common.sh"
shot_help_or_usage 9 "$@"
shot_folders "$1" "${2:-$1/screenshots}"
helper="$tree/tests/kestro_com_screenshot.exe"
shot_need "build KESTROKeyboard KESTROExtc kestro_com_screenshot first" \
  "$helper" "$tree/out/KESTROKeyboard.dll" "$tree/out/KESTROExtc.dll"
shot_need_tool import
export WINEPREFIX="$tree/wineprefix"

inner() {
  "$tree/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
  local dlls
  dlls=$("$tree/wine-run.sh" winepath -w "$tree/out" 2>/dev/null | tr -d '\r')
  local status=0
  for mode in keyboard menu; do
    local name=$mode
    [ "$mode" = menu ] && name=context-menu
    "$tree/wine-run.sh" "$helper" "$mode" "$dlls" 6 >/dev/null 2>&1 &
    local pid=$!
    sleep 4
    if import -window root "$out/$name.png"; then
      echo "saved $out/$name.png"
    else
      echo "screenshot-com: could not photograph the $mode" >&2
      status=1
    fi
    wait "$pid" || { echo "screenshot-com: the $mode helper failed" >&2; status=1; }
  done
  shot_end_wine
  return $status
}

shot_run_in_display 1024x768x24 "$tree" "$out"
