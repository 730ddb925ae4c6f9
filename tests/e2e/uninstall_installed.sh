#!/usr/bin/env bash
# End to end, as a user removes installed programs: real installers of the families this build
# makes (tests/fixtures/installers; the shipped database knows Brightfern and Tidewhistle, traced
# earlier, so their signature analysis runs as well; Ashcombe is known to none) are installed
# beside decoys a careless rule would take (a sibling product of the same publisher sharing its
# AppData and Software folders, programs of similar names, generic folder names, another program
# installed inside the first one's folder), and removed with `qxcli uninstall`: the own
# uninstaller first, then the leftovers. The machine is compared with its snapshot from before the
# install: nothing of the program may be left, nothing else may have changed. Then a batch of
# three (one of them, which no signature names, with its uninstaller missing, removed only when
# forced), and the restore of a whole batch.
# Usage: uninstall_installed.sh BIN_FOLDER WORK_FOLDER
set -u
bin=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/machine_snapshots.sh"

passed=()
failed=()
fail() { echo "FAILED: $1"; failed+=("$1"); }
pass() { echo "ok: $1"; passed+=("$1"); }

qxcli() { wine "$bin/qxcli.exe" --utf8 "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# run_batch NAME: runs the batch file $state/NAME.bat (its lines as written) under Wine's cmd.
run_batch() {
  wine cmd /c "$state_windows\\$1.bat"
  settle
}
write_batch() {  # write_batch NAME LINE...: a batch file in the state folder, each line run quietly
  mkdir -p "$state"
  printf '@%s\r\n' "${@:2}" >"$state/$1.bat"
}

# The registration ID qxcli installed lists for a display name; empty when none.
# quiet_uninstall LABEL ID NAME: qxcli uninstall ID --quiet --level medium, its output in
# $work/NAME.txt; it must exit 0 with its own uninstaller done.
quiet_uninstall() {
  echo "=== $1: qxcli uninstall $2 --quiet --level medium"
  qxcli uninstall "$2" --quiet --level medium >"$work/$3.txt"
  local status=$?
  cat "$work/$3.txt"
  [ "$status" -eq 0 ] || fail "$1: qxcli uninstall exited $status"
  grep -q $'^own\tdone\t' "$work/$3.txt" || fail "$1: the own uninstaller's run is not reported as done"
}
id_of() { qxcli installed --all | awk -F'\t' -v name="$1" '$2 == name { print $1; exit }'; }

# expect_unchanged LABEL SNAPSHOT [BASE]: the machine as BASE (the baseline) shows it, but for
# Kestrune's backups and Windows Installer's cached packages.
expect_unchanged() {
  snapshot "$2"
  machine_state summary "$work/state/${3:-baseline}" "$work/state/$2" | grep -Eiv "$msi_cache_line" >"$work/$2.summary"
  if [ -s "$work/$2.summary" ]; then
    echo "the machine differs from snapshot ${3:-baseline}:"
    cat "$work/$2.summary"
    fail "$1"
  else
    pass "$1"
  fi
}

install_brightfern() { [ -f "$bin/BrightfernSetup.exe" ] && wine "$bin/BrightfernSetup.exe" /S && settle; }
install_ashcombe() { [ -f "$bin/AshcombeSetup.exe" ] && wine "$bin/AshcombeSetup.exe" /S && settle; }
# Only the i686 build, made where the host runs i386 code, has the Inno Setup installer.
install_larchmere() {
  [ -f "$bin/LarchmereSetup.exe" ] && wine "$bin/LarchmereSetup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART && settle
}
install_tidewhistle() {
  [ -f "$bin/TidewhistleSetup.msi" ] && wine msiexec /i "$(windows_path "$bin/TidewhistleSetup.msi")" /qn && settle
}
# A program whose uninstaller is gone: its folder, its vendor key and its registration.
plant_quernfield() {
  write_batch quernfield 'mkdir "%ProgramFiles%\Quernfield Tools"' \
    'echo tools>"%ProgramFiles%\Quernfield Tools\quernfield.exe"' \
    'reg add "HKLM\Software\Quernfield\Quernfield Tools" /v Path /d "%ProgramFiles%\Quernfield Tools" /f >nul' \
    'reg add "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quernfield Tools" /v DisplayName /d "Quernfield Tools 5.2" /f >nul' \
    'reg add "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quernfield Tools" /v Publisher /d "Quernfield" /f >nul' \
    'reg add "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quernfield Tools" /v InstallLocation /d "%ProgramFiles%\Quernfield Tools" /f >nul' \
    'reg add "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quernfield Tools" /v UninstallString /d "\"%ProgramFiles%\Quernfield Tools\uninst.exe\"" /f >nul'
  run_batch quernfield
}

# The decoys: a sibling of Brightfern by its publisher, sharing its AppData and Software folders;
# programs whose names begin like Brightfern's; generic folder names; a sibling of Tidewhistle
# below its publisher's key and folder.
write_batch decoys \
  'mkdir "%APPDATA%\Brightfern Labs\Brightfern Sketch"' \
  'echo sketch>"%APPDATA%\Brightfern Labs\Brightfern Sketch\settings.ini"' \
  'reg add "HKCU\Software\Brightfern Labs\Brightfern Sketch" /v Version /d 2.0 /f >nul' \
  'mkdir "%LOCALAPPDATA%\Programs\Brightfern Sketch"' \
  'echo sketch>"%LOCALAPPDATA%\Programs\Brightfern Sketch\sketch.exe"' \
  'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightfern Sketch" /v DisplayName /d "Brightfern Sketch" /f >nul' \
  'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightfern Sketch" /v Publisher /d "Brightfern Labs" /f >nul' \
  'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightfern Sketch" /v InstallLocation /d "%LOCALAPPDATA%\Programs\Brightfern Sketch" /f >nul' \
  'mkdir "%LOCALAPPDATA%\Programs\Brightfern Plus"' \
  'echo plus>"%LOCALAPPDATA%\Programs\Brightfern Plus\plus.exe"' \
  'mkdir "%APPDATA%\Brightfern Plus"' \
  'echo plus>"%APPDATA%\Brightfern Plus\plus.ini"' \
  'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightfern Plus" /v DisplayName /d "Brightfern Plus" /f >nul' \
  'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightfern Plus" /v InstallLocation /d "%LOCALAPPDATA%\Programs\Brightfern Plus" /f >nul' \
  'mkdir "%APPDATA%\Data"' 'echo shared>"%APPDATA%\Data\shared.db"' \
  'mkdir "%LOCALAPPDATA%\Update"' 'echo shared>"%LOCALAPPDATA%\Update\update.log"' \
  'reg add "HKCU\Software\Common" /v Shared /d 1 /f >nul' \
  'reg add "HKLM\Software\Tidewhistle Works\Tidewhistle Graph" /v Path /d "%ProgramFiles%\Tidewhistle Graph" /f >nul' \
  'mkdir "%ProgramData%\Tidewhistle Works\Tidewhistle Graph"' \
  'echo graph>"%ProgramData%\Tidewhistle Works\Tidewhistle Graph\graph.ini"' \
  'reg add "HKLM\Software\Ashcombe Studio\Ashcombe Viewer" /v Path /d "%ProgramFiles%\Ashcombe Viewer" /f >nul' \
  'mkdir "%ProgramData%\Ashcombe Studio\Ashcombe Viewer"' \
  'echo viewer>"%ProgramData%\Ashcombe Studio\Ashcombe Viewer\viewer.ini"'

snapshot pristine
make_shared_containers
run_batch decoys
snapshot baseline

# --- NSIS, per user, with another program installed inside its folder.
if install_brightfern; then
  write_batch addon 'mkdir "%LOCALAPPDATA%\Programs\Brightfern\Inkwell Addon"' \
    'echo ink>"%LOCALAPPDATA%\Programs\Brightfern\Inkwell Addon\inkwell.dll"' \
    'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkwell Addon" /v DisplayName /d "Inkwell Addon" /f >nul' \
    'reg add "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkwell Addon" /v InstallLocation /d "%LOCALAPPDATA%\Programs\Brightfern\Inkwell Addon" /f >nul'
  run_batch addon
  id=$(id_of "Brightfern 记事本")
  quiet_uninstall NSIS "$id" nsis
  # The database knows it: the settings folder its uninstaller left is a certain find.
  grep -q $'^dir\thigh\t.*\\\\Roaming\\\\Brightfern$' "$work/nsis.txt" ||
    fail "NSIS: the settings folder the uninstaller left is not reported as a certain find"
  grep -q $'^reg\thigh\t<发行者的其他产品也在使用> HKCU|Software\\\\Brightfern Labs$' "$work/nsis.txt" ||
    fail "NSIS: the publisher's key that a sibling product shares is not left alone"
  if find "$drive_c/users" -path '*/Programs/Brightfern/Inkwell Addon/inkwell.dll' | grep -q .; then
    pass "NSIS: the program installed inside its folder is kept"
  else
    fail "NSIS: the program installed inside its folder was removed"
  fi
  write_batch addon-gone 'reg delete "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkwell Addon" /f >nul' \
    'rmdir /s /q "%LOCALAPPDATA%\Programs\Brightfern"'
  run_batch addon-gone
  expect_unchanged "NSIS: nothing of the program left, nothing else changed" nsis-after
  put_back nsis-after
else
  echo "skipped: NSIS (no BrightfernSetup.exe in this build)"
fi

# --- Windows Installer, per machine.
if install_tidewhistle; then
  id=$(id_of "Tidewhistle Calculator")
  quiet_uninstall "Windows Installer" "$id" msi
  expect_unchanged "Windows Installer: nothing of the program left, nothing else changed" msi-after
  put_back msi-after
else
  echo "skipped: Windows Installer (no TidewhistleSetup.msi in this build)"
fi

# --- NSIS, per machine, which no signature names: its uninstaller (the family's quiet form, as it
# registers none) leaves its brush library and vendor key beside a sibling product's.
if install_ashcombe; then
  id=$(id_of "Ashcombe 画板 3.1.0")
  quiet_uninstall "NSIS per machine" "$id" nsis-machine
  grep -q $'^dir\t[a-z]*\t.*ProgramData\\\\Ashcombe Studio\\\\Ashcombe$' "$work/nsis-machine.txt" ||
    fail "NSIS per machine: the brush library the uninstaller left is not found"
  expect_unchanged "NSIS per machine: nothing of the program left, nothing else changed" nsis-machine-after
  put_back nsis-machine-after
else
  echo "skipped: NSIS per machine (no AshcombeSetup.exe in this build)"
fi

# --- Inno Setup, per machine: its uninstaller hands over to a copy of itself and leaves the vendor's
# key above its own.
if install_larchmere; then
  id=$(qxcli installed --all | awk -F'\t' 'index($2, "Larchmere") == 1 { print $1; exit }')
  quiet_uninstall "Inno Setup" "$id" inno
  expect_unchanged "Inno Setup: nothing of the program left, nothing else changed" inno-after
  put_back inno-after
else
  echo "skipped: Inno Setup (no LarchmereSetup.exe in this build: the host runs 64-bit code only)"
fi

# --- A batch of three: two own uninstallers run, one is missing; a failure does not stop the
# rest, and the program whose uninstaller is missing is left alone until forced.
install_brightfern
install_tidewhistle
plant_quernfield
ids=()
for name in "Brightfern 记事本" "Tidewhistle Calculator" "Quernfield Tools 5.2"; do
  id=$(id_of "$name")
  [ -n "$id" ] && ids+=("$id")
done
quernfield=$(id_of "Quernfield Tools 5.2")
echo "=== batch: qxcli uninstall ${ids[*]} --quiet --level medium"
qxcli uninstall "${ids[@]}" --quiet --level medium >"$work/batch.txt"
status=$?
cat "$work/batch.txt"
[ "$status" -eq 6 ] || fail "batch: qxcli uninstall exited $status, not 6 for the missing uninstaller"
grep -q $'^own\tmissing\t' "$work/batch.txt" || fail "batch: the missing uninstaller is not reported"
[ -f "$drive_c/Program Files/Quernfield Tools/quernfield.exe" ] || [ -f "$drive_c/Program Files (x86)/Quernfield Tools/quernfield.exe" ] ||
  fail "batch: the program whose uninstaller is missing was touched without --force"
echo "=== batch: qxcli uninstall $quernfield --force --level medium"
qxcli uninstall "$quernfield" --force --level medium >"$work/forced.txt"
status=$?
cat "$work/forced.txt"
[ "$status" -eq 6 ] || fail "forced: qxcli uninstall exited $status, not 6 (its uninstaller is missing)"
expect_unchanged "batch: nothing of the three left, nothing else changed" batch-after
put_back batch-after

# --- The restore of a whole batch: without the own uninstallers every trace is a leftover; the
# backups (one per program: the signature clean-up of the two the database knows and their
# leftovers' removal share it) bring the machine back as it was installed.
install_brightfern
install_tidewhistle
plant_quernfield
snapshot installed
ids=()
for name in "Brightfern 记事本" "Tidewhistle Calculator" "Quernfield Tools 5.2"; do
  id=$(id_of "$name")
  [ -n "$id" ] && ids+=("$id")
done
# The backups made are those not listed before (older ones may be pruned meanwhile).
qxcli backups | cut -f1 | sort >"$work/backups-before.txt"
echo "=== restore: qxcli uninstall ${ids[*]} --skip-own --level medium"
qxcli uninstall "${ids[@]}" --skip-own --level medium >"$work/skip-own.txt"
status=$?
cat "$work/skip-own.txt"
[ "$status" -eq 0 ] || fail "restore: qxcli uninstall --skip-own exited $status"
mapfile -t backups < <(qxcli backups | cut -f1 | sort | comm -13 "$work/backups-before.txt" -)
[ "${#backups[@]}" -eq "${#ids[@]}" ] ||
  fail "restore: ${#backups[@]} backups made for ${#ids[@]} programs, not one each"
for backup in "${backups[@]}"; do
  qxcli restore "$backup" >>"$work/restore.txt" || fail "restore: qxcli restore $backup did not restore everything"
done
cat "$work/restore.txt"
expect_unchanged "restore: the batch's backups bring back every program" restored installed
put_back restored

# The prefix as before the test.
snapshot end
put_back end pristine
expect_pristine

echo "=== results: ${#passed[@]} passed, ${#failed[@]} failed"
if [ "${#failed[@]}" -ne 0 ]; then
  for line in "${failed[@]}"; do echo "FAILED: $line"; done
  echo "--- Wine's standard error: $log"
  exit 1
fi
