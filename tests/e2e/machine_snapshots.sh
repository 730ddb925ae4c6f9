# Sourced by the end-to-end tests that compare the whole machine with an earlier state of it.
# Needs: root (the source tree), here (this folder), work (an emptied work folder). Gives: prefix,
# drive_c, log, state (a noise folder inside the prefix), wine, settle, windows_path, machine_state,
# snapshot NAME, put_back NAME [BASE], expect_pristine and make_shared_containers.
prefix=${KESTRUNE_WINEPREFIX:-$root/build/wineprefix}
drive_c=$prefix/drive_c
if [ -z "$work" ] || [ ! -f "$prefix/system.reg" ]; then
  echo "$(basename "$0"): needs a work folder and the Wine prefix $prefix" >&2
  exit 2
fi
# Shortcuts stay in the prefix (winemenubuilder off); Wine reads that only from its start environment.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=};winemenubuilder.exe=d"

rm -rf "$work"
mkdir -p "$work/state"
log=$work/wine-stderr.log
state=$drive_c/windows/temp/kestrune-state   # a noise folder: the snapshots do not see themselves
state_windows='C:\windows\temp\kestrune-state'

# Programs that installers start inherit Wine's standard error: it goes to a file, so that they
# cannot hold ctest's pipe open.
wine() { bash "$root/tools/wine-run.sh" "$@" 2>>"$log"; }
settle() { WINEPREFIX="$prefix" wineserver -w; }   # every Windows process of the prefix has ended
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
machine_state() { python3 "$here/machine_state.py" "$@"; }

snapshot() {  # snapshot NAME: the machine's registry and files as sorted lines in $work/state/NAME
  settle
  mkdir -p "$state"
  wine cmd /c "reg export HKLM $state_windows\\hklm.reg /y >nul & reg export HKU $state_windows\\hku.reg /y >nul"
  settle
  machine_state listing "$drive_c" "$state/hklm.reg" "$state/hku.reg" "$work/state/$1"
}

put_back() {  # put_back NAME [BASE]: undo what changed since snapshot BASE (the baseline), as NAME shows it
  mkdir -p "$state"
  machine_state undo "$work/state/${2:-baseline}" "$work/state/$1" "$drive_c" "$state/undo.reg"
  wine regedit /s "$state_windows\\undo.reg"
  settle
}

# The test's end: the prefix must be as snapshot pristine shows it; fail (the caller's) says when not.
expect_pristine() {
  snapshot final
  if ! machine_state diff "$work/state/pristine" "$work/state/final" --ignore-backups >"$work/final.diff"; then
    echo "the prefix was not put back as before the test:"
    machine_state summary "$work/state/pristine" "$work/state/final"
    fail "the prefix differs from before the test"
  fi
}

# The containers that all installers of a family share exist on a machine in use (after any
# per-user install, any Windows Installer package); a fresh prefix lacks them. They are made before
# the baseline, so that neither a clean-up nor an uninstaller is blamed for leaving them; putting
# the prefix back to a snapshot taken before takes them away again.
make_shared_containers() {
  mkdir -p "$state" "$drive_c/windows/Installer"
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\Features]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\UpgradeCodes]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UpgradeCodes]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Components]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products]' \
    >"$state/containers.reg"
  wine regedit /s "$state_windows\\containers.reg"
  printf '@mkdir "%%LOCALAPPDATA%%\\Programs"\r\n' >"$state/containers.bat"
  wine cmd /c "$state_windows\\containers.bat"
}

# Windows Installer keeps a copy of the package under a name it makes up on each machine
# (C:\Windows\Installer\1a2b.msi): nothing can name it, so it is reported, not failed.
msi_cache_line=$'^\\+ file\twindows/installer/[^/\t]+\\.msi(\t|$)'
