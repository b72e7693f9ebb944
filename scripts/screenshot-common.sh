# What every screenshot script does the same way, sourced by each of them:
# its help, its two folders, the files and tools it needs, its own virtual
# display and the end of its Wine session. A script sets `shot_name` (for its
# messages) before it sources this file.

# shot_help_or_usage HELP_LINES "$@": prints the script's opening comment
# (lines 2 to HELP_LINES) and exits 0 for -h/--help, 2 without arguments.
shot_help_or_usage() {
  local last=$1
  shift
  if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ] || [ $# -lt 1 ]; then
    sed -n "2,${last}p" "$0" | sed 's/^# \{0,1\}//'
    [ $# -ge 1 ] && exit 0 || exit 2
  fi
  return 0
}

# shot_folders BUILD_TREE OUTPUT_FOLDER: sets `tree` and `out` to absolute
# paths, making the output folder when it is missing.
shot_folders() {
  [ -d "$1" ] || { echo "$shot_name: no build tree at $1" >&2; exit 1; }
  tree=$(cd "$1" && pwd)
  mkdir -p "$2"
  out=$(cd "$2" && pwd)
}

# shot_need "BUILD HINT" FILE...: stops with a message naming the first file
# that is missing and what to build for it.
shot_need() {
  local hint=$1
  shift
  local needed
  for needed in "$@"; do
    if [ -z "$needed" ] || [ ! -f "$needed" ]; then
      echo "$shot_name: missing ${needed:-a file} ($hint)" >&2
      exit 1
    fi
  done
}

# shot_need_tool TOOL: the imagemagick program the script photographs with.
shot_need_tool() {
  command -v "$1" >/dev/null || { echo "$shot_name: '$1' (imagemagick) is needed" >&2; exit 1; }
}

# shot_program_and_driver: the desktop program and the test driver of the
# tree (`program`, `driver`), both required, and `run`, which runs a Windows
# program in the tree's own Wine prefix and gives its output without CRs.
shot_program_and_driver() {
  program="$tree/out/KESTRO Antivirus.exe"
  driver="$tree/tests/kestro_app_driver.exe"
  shot_need "build kestro_antivirus and kestro_app_driver first" "$program" "$driver"
  shot_need_tool import
  export WINEPREFIX="$tree/wineprefix"
  run() { "$tree/wine-run.sh" "$@" 2>/dev/null | tr -d '\r'; }
}

# shot_close_program: closes the program's main window and answers its exit
# question; fails when no question came.
shot_close_program() {
  run "$driver" close >/dev/null
  run "$driver" answer "KESTRO Antivirus" yes 10 >/dev/null
}

# shot_program_gone PID: waits for the program's Wine process, then removes the
# Run value that "Start automatically" (on by default) wrote.
shot_program_gone() {
  wait "$1" || true
  run reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "KESTRO Antivirus" /f >/dev/null || true
}

# shot_window FILE CLASS: the screen cropped to the window of that class (found
# by the script's `run` and `driver`), saved as OUTPUT_FOLDER/FILE.
shot_window() {
  local geometry x y w h
  geometry=$(run "$driver" rect "$2") || { echo "$shot_name: no window for $1" >&2; return 1; }
  read -r x y w h <<<"$geometry"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$1"
  echo "saved $out/$1"
}

# shot_end_wine: ends this prefix's Wine session and waits until it is gone.
shot_end_wine() {
  wineserver -k || true
  wineserver -w || true
}

# shot_run_in_display SCREEN ARGUMENT...: runs `inner` when already inside the
# script's own virtual display; otherwise starts the script again, with these
# arguments, inside a new one of size SCREEN (e.g. 1024x768x24).
shot_run_in_display() {
  local screen=$1
  shift
  if [ -n "${KESTRO_SCREENSHOT_IN_XVFB:-}" ]; then
    inner
  else
    export KESTRO_SCREENSHOT_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 $screen" "$0" "$@"
  fi
}
