#!/usr/bin/env bash
# The x64 setup end to end under Wine, in a fresh prefix of its own (the other
# Windows tests keep theirs):
#   1. an older version's setup installs silently: files, Add/Remove Programs
#      entry, shortcuts, COM registrations of the keyboard and the shell
#      extension;
#   2. a setting is changed and a file put into quarantine; this version's
#      setup installs over it: the setting, the quarantine and the folder stay,
#      the entry shows the new version;
#   3. the installed program starts with a folder path and scans it: the scan
#      ends with its registry marker and the detections are in the installed
#      Log folder;
#   4. the silent uninstaller removes every file, shortcut, registration and
#      registry key the setup and the program wrote, and keeps the quarantine;
#   5. a setup with /NOSHELL /NODESKTOP leaves the Explorer menu and the
#      desktop shortcut out, and /REMOVEQUARANTINE removes the quarantine;
#   6. a fresh install updates from a signed publication on a loopback HTTP
#      server, driven through the update page's "Update Now": the three
#      databases are replaced by the published ones, the publication's serial
#      is recorded, and the program update is downloaded into the Updates
#      folder, verified, offered and started; then a publication signed by
#      another key changes nothing, and the uninstaller removes what the
#      update left.
#
# usage: setup_test.sh SETUP OLD_SETUP DEMO_TREE_EXE WORK_FOLDER SIGTOOL_EXE APP_DRIVER_EXE
#                      UPDATE_MARKER_EXE PUBLISHER_SECRET_KEY
set -uo pipefail
setup=${1:?setup} old_setup=${2:?older setup} demo_tree_exe=${3:?demo tree writer} work=${4:?work folder}
sigtool=${5:?kestro-sigtool.exe} driver=${6:?kestro_app_driver.exe} marker_exe=${7:?update marker program}
publisher_key=${8:?publisher secret key}
sources="$(cd "$(dirname "$0")/../../data" && pwd)"

export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

failures=0
started=$(date +%s)
step() { echo "== $* ($(( $(date +%s) - started )) s)"; }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
reg_has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
reg_lacks_key() { ! reg_has_key "$1"; }
reg_value() {  # the data of a value, or nothing
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '
    { line = $0; sub(/^[ \t]+/, "", line) }
    index(line, name) == 1 { rest = substr(line, length(name) + 1); sub(/^[ \t]+REG_[A-Z_]+[ \t]+/, "", rest); print rest }'
}
server_pid=""
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}
trap finish EXIT

c="$WINEPREFIX/drive_c"
program_dir="$c/Program Files/KESTRO Antivirus"
win_program_dir='C:\Program Files\KESTRO Antivirus'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KESTRO Antivirus'
settings_key='HKCU\Software\KESTRO'
keyboard_key='HKCR\Virtual.frUtama'
extc_key='HKCR\CLSID\{956D4D60-CC93-4106-8508-22C730049DEE}'
extc_menu_key='HKCR\Folder\ShellEx\ContextMenuHandlers\KESTROExtc'
event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\KESTRO Antivirus'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
quarantine="$c/[ KESTRO ]"
start_menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/KESTRO Antivirus"
desktop_link="$c/users/Public/Desktop/KESTRO Antivirus.lnk"
installed_files=("KESTRO Antivirus.exe" KESTROEngine.dll KESTROGui.dll KESTROInet.dll KESTROKeyboard.dll
                 KESTROExtc.dll RARExtract.dll DB_0x.avn DB_1x.avn DB_2x.avn Sound/detected.wav
                 Sound/finished.wav Uninstall.exe)
all_installed() { local f; for f in "${installed_files[@]}"; do [ -f "$program_dir/$f" ] || { echo "  missing $f"; return 1; }; done; }
any_installed() { local f; for f in "${installed_files[@]}"; do [ -e "$program_dir/$f" ] && { echo "  left $f"; return 0; }; done; return 1; }
no_file_left() { [ ! -e "$program_dir" ] || { find "$program_dir" | sed 's/^/  left /'; return 1; }; }
# The uninstaller copies itself away and returns at once: wait for the prefix
# to have no process left.
run_uninstaller() { "$wine" "$win_program_dir\\Uninstall.exe" "$@" >/dev/null 2>&1; wineserver -w; }

step "fresh prefix in $WINEPREFIX"
rm -rf "$work"
mkdir -p "$work"
"$wine" wineboot -i >/dev/null 2>&1
"$wine" winecfg -v win7 >/dev/null 2>&1
wineserver -w

step "install the older version silently"
"$wine" "$old_setup" /S >/dev/null 2>&1
check "setup exit status 0" [ $? -eq 0 ]
check "every program file installed" all_installed
check "Log folder created" [ -d "$program_dir/Log" ]
check "Add/Remove Programs entry names the older version" [ "$(reg_value "$uninstall_key" DisplayVersion)" != "" ]
old_version=$(reg_value "$uninstall_key" DisplayVersion)
check "Start-menu shortcuts" [ -f "$start_menu/KESTRO Antivirus.lnk" -a -f "$start_menu/Uninstall KESTRO Antivirus.lnk" ]
check "desktop shortcut" [ -f "$desktop_link" ]
check "keyboard registered (Virtual.frUtama)" reg_has_key "$keyboard_key"
check "shell extension registered" reg_has_key "$extc_key"
check "shell extension in the folder menu" reg_has_key "$extc_menu_key"
check "event source registered, its texts in the program" \
  [ "$(reg_value "$event_source_key" EventMessageFile)" = "$win_program_dir\KESTRO Antivirus.exe" ]

step "change a setting, quarantine a file, install this version over it"
"$wine" reg add "$settings_key" /v Sound /t REG_DWORD /d 0 /f >/dev/null 2>&1
mkdir -p "$quarantine"
printf 'HE3 stand-in' > "$quarantine/user-file.exe.vir"
"$wine" "$setup" /S >/dev/null 2>&1
check "setup exit status 0" [ $? -eq 0 ]
check "every program file installed" all_installed
new_version=$(reg_value "$uninstall_key" DisplayVersion)
check "Add/Remove Programs shows the new version ($old_version -> $new_version)" [ "$new_version" != "$old_version" ]
for value in DisplayName Publisher DisplayIcon UninstallString EstimatedSize; do
  check "Add/Remove Programs $value set" [ -n "$(reg_value "$uninstall_key" $value)" ]
done
check "DisplayName is the product" [ "$(reg_value "$uninstall_key" DisplayName)" = "KESTRO Antivirus" ]
check "the changed setting survives the upgrade" [ "$(reg_value "$settings_key" Sound)" = "0x0" ]
check "the quarantine survives the upgrade" [ -f "$quarantine/user-file.exe.vir" ]

step "the installed program scans a folder given on its command line"
# Explorer hands the folder over unquoted: the path has no blank, so the
# command line starts with the drive letter as the program expects.
demo="$work/demo"
"$wine" "$demo_tree_exe" "Z:${demo//\//\\}" >/dev/null 2>&1
check "demo tree written" [ -d "$demo" ]
"$wine" reg delete "$settings_key" /v VirusDetected /f >/dev/null 2>&1
"$wine" "$win_program_dir\\KESTRO Antivirus.exe" "Z:${demo//\//\\}" >/dev/null 2>&1 &
marker=""
for _ in $(seq 1 300); do
  marker=$(reg_value "$settings_key" VirusDetected)
  [ -n "$marker" ] && break
  sleep 0.5
done
check "the scan finished (VirusDetected = ${marker:-none})" [ -n "$marker" ]
log="$program_dir/Log/kestro.log"
check "log written in the installed Log folder" [ -f "$log" ]
check "the log names the scanned folder" grep -q 'setup-test\\demo' "$log"
check "the log lists the demo tree's detections" [ "$(grep -c 'setup-test\\demo\\' "$log")" -ge 4 ]
check "\"Start automatically\" (on by default) put the program in the Run key" \
  [ "$(reg_value "$run_key" "KESTRO Antivirus")" = "\"$win_program_dir\\KESTRO Antivirus.exe\" /tray" ]
wineserver -k >/dev/null 2>&1
wineserver -w

step "silent uninstall keeps the quarantine"
run_uninstaller /S
check "program files removed" no_file_left
check "Add/Remove Programs entry removed" reg_lacks_key "$uninstall_key"
check "settings key removed" reg_lacks_key "$settings_key"
check "start at sign-in removed" [ -z "$(reg_value "$run_key" "KESTRO Antivirus")" ]
check "event source removed" reg_lacks_key "$event_source_key"
check "keyboard unregistered" reg_lacks_key "$keyboard_key"
check "shell extension unregistered" reg_lacks_key "$extc_key"
check "shell extension gone from the folder menu" reg_lacks_key "$extc_menu_key"
check "Start-menu folder removed" [ ! -e "$start_menu" ]
check "desktop shortcut removed" [ ! -e "$desktop_link" ]
check "extraction folder removed" [ ! -e "$c/windows/Temp/KESTRO" ]
check "quarantine kept" [ -f "$quarantine/user-file.exe.vir" ]

step "/NOSHELL /NODESKTOP, then /REMOVEQUARANTINE"
"$wine" "$setup" /S /NOSHELL /NODESKTOP >/dev/null 2>&1
check "installed" all_installed
check "no shell extension registered" reg_lacks_key "$extc_key"
check "no desktop shortcut" [ ! -e "$desktop_link" ]
check "keyboard registered" reg_has_key "$keyboard_key"
check "the Explorer menu setting is off for the program" [ "$(reg_value "$settings_key" Shell)" = "0x0" ]
run_uninstaller /S /REMOVEQUARANTINE
check "program files removed" no_file_left
check "quarantine removed on request" [ ! -e "$quarantine" ]

step "a fresh install updates from a signed loopback publication"
winpath() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }
run_sigtool() { "$wine" "$sigtool" "$@" 2>/dev/null | tr -d '\r'; }
drive() { "$wine" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
db_files=(DB_0x.avn DB_1x.avn DB_2x.avn)
same_databases() {  # same_databases FOLDER: the installed databases are FOLDER's byte for byte
  local f; for f in "${db_files[@]}"; do cmp -s "$1/$f" "$program_dir/$f" || return 1; done
}
# Every file under the program folder with its digest, to compare before and
# after; the Log folder is left out (each start of the program writes to it).
program_folder_state() {
  (cd "$program_dir" && find . -path ./Log -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
}
# Databases newer than the installed ones: DB_0x.avn dated DATE, one record
# more in each.
make_databases() {  # make_databases FOLDER DATE TAG
  local k source
  mkdir -p "$1/src"
  for k in 0 1 2; do
    source="$1/src/db$k.txt"
    cp "$sources/db$k.txt" "$source"
    case $k in
      0) printf 'Test.Update%s.A;F4961D9%s\n' "$3" "$3" >> "$source" ;;
      1) printf 'Test.Update%s.Head;4B455354524F0%s\n' "$3" "$3" >> "$source" ;;
      2) printf 'Sample.Update%sIcon;ABC85A%s\n' "$3" "$3" >> "$source" ;;
    esac
    run_sigtool build --kind $k --date "$2" "$(winpath "$source")" "$(winpath "$1/DB_${k}x.avn")" >/dev/null
  done
}
publish() {  # publish FOLDER KEY VERSION DATABASE_FOLDER: prints the publication's serial
  run_sigtool publish "$(winpath "$1")" --key "$(winpath "$2")" -W --version "$3" --program-file "$(winpath "$work/update/$update_name")" \
    "$(winpath "$4/DB_0x.avn")" "$(winpath "$4/DB_1x.avn")" "$(winpath "$4/DB_2x.avn")" |
    sed -n 's/^publication serial \([0-9]*\),.*/\1/p'
}
start_program() {
  "$wine" "$win_program_dir\\KESTRO Antivirus.exe" >/dev/null 2>&1 &
  drive wait-window KestroMainWindow 60 >/dev/null && drive page 4 >/dev/null &&
    drive wait-enabled "&Update Now" 10 >/dev/null
}
stop_program() {
  drive close >/dev/null
  drive answer "KESTRO Antivirus" yes 10 >/dev/null
  drive wait-gone KestroMainWindow 10 >/dev/null
  wineserver -k >/dev/null 2>&1
  wineserver -w
}
set_update_server() { "$wine" reg add 'HKLM\Software\KESTRO' /v UpdateServer /t REG_SZ /d "$1" /f >/dev/null 2>&1; }
info_id=4101

"$wine" "$setup" /S >/dev/null 2>&1
check "fresh install" all_installed
# The setup's databases are dated the day they were built: date them back, as
# they are some days after a release, so that the program asks for new ones.
run_sigtool build --kind 0 --date 05-Jan-24 "$(winpath "$sources/db0.txt")" "$(winpath "$program_dir/DB_0x.avn")" >/dev/null
update_name=kestro-update.exe
mkdir -p "$work/update" "$work/www"
cp "$marker_exe" "$work/update/$update_name"
tomorrow=$(LC_ALL=C date -d tomorrow +%d-%b-%y)
make_databases "$work/new-db" "$tomorrow" 1
check "the published databases differ from the installed ones" eval '! same_databases "$work/new-db"'
serial=$(publish "$work/www/good" "$publisher_key" 4.3 "$work/new-db")
check "published with the test key (serial ${serial:-none})" [ -n "$serial" -a -f "$work/www/good/files/update.txt.minisig" ]

# A loopback HTTP server on a free port, stopped when the script ends.
python3 - "$work/www" "$work/port" <<'EOF' >"$work/server.log" 2>&1 &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(sys.argv[2] + ".new", "w") as out:
    out.write(str(server.server_address[1]))
import os; os.replace(sys.argv[2] + ".new", sys.argv[2])
server.serve_forever()
EOF
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port" 2>/dev/null)
check "loopback server listening (port ${port:-none})" [ -n "$port" ]
set_update_server "http://127.0.0.1:$port/good/files/"

rm -f "$c/kestro-update-started.txt"
check "the program starts on its update page" start_program
drive click-button "&Update Now" >/dev/null
text=$(drive wait-text $info_id "Update complete, please restart" 90); status=$?
check "the databases are updated (the page says so)" [ $status -eq 0 ]
[ $status -eq 0 ] || printf '  %s\n' "$text"
check "the installed databases are the published ones byte for byte" same_databases "$work/new-db"
check "the serial state records the publication's serial" \
  [ "$(tr -d '\r\n' < "$program_dir/update-serial.txt" 2>/dev/null)" = "serial $serial" ]
drive wait-enabled "&Update Now" 30 >/dev/null
# Up to date now: the next check finds the newer program.
drive click-button "&Update Now" >/dev/null
drive answer "KESTRO Antivirus" yes 90 >/dev/null; status=$?
check "the program update is offered (the question answered)" [ $status -eq 0 ]
for _ in $(seq 1 100); do [ -s "$c/kestro-update-started.txt" ] && break; sleep 0.2; done
check "the program update was started from the Updates folder" \
  grep -q 'KESTRO Antivirus\\Updates\\UPDATE_43\.exe$' "$c/kestro-update-started.txt"
check "the downloaded program update is the published one" cmp -s "$program_dir/Updates/UPDATE_43.exe" "$work/update/$update_name"
check "no unfinished download left" [ "$(ls "$program_dir/Updates")" = "UPDATE_43.exe" ]
stop_program

# Another key's publication, newer in every way, must change nothing.
run_sigtool keygen --unencrypted "$(winpath "$work/other.pub")" "$(winpath "$work/other.key")" >/dev/null
make_databases "$work/other-db" "$(LC_ALL=C date -d '+2 days' +%d-%b-%y)" 2
cp -r "$work/www/good" "$work/www/other"
other_serial=$(publish "$work/www/other" "$work/other.key" 4.4 "$work/other-db")
check "published with another key (serial ${other_serial:-none})" [ -n "$other_serial" ]
before=$(program_folder_state)
rm -f "$c/kestro-update-started.txt"
set_update_server "http://127.0.0.1:$port/other/files/"
check "the program starts again" start_program
drive click-button "&Update Now" >/dev/null
text=$(drive wait-text $info_id "the update is not signed by KESTRO" 60); status=$?
check "the other key's publication is refused (the page says why)" [ $status -eq 0 ]
[ $status -eq 0 ] || printf '  %s\n' "$text"
drive wait-enabled "&Update Now" 30 >/dev/null
stop_program
after=$(program_folder_state)
check "the program folder is unchanged byte for byte" [ "$after" = "$before" ]
[ "$after" = "$before" ] || diff <(echo "$before") <(echo "$after") | sed 's/^/  /'
check "nothing was started" [ ! -e "$c/kestro-update-started.txt" ]
kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; server_pid=""
"$wine" reg delete 'HKLM\Software\KESTRO' /v UpdateServer /f >/dev/null 2>&1
run_uninstaller /S
check "the uninstaller removes the updated program and what the update left" no_file_left

if [ "$failures" -ne 0 ]; then
  echo "setup_test: $failures check(s) failed"
  exit 1
fi
echo "setup_test: all checks passed in $(( $(date +%s) - started )) s"
