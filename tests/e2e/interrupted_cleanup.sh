#!/usr/bin/env bash
# End to end, a clean-up that stops half-way: with Quillmoss installed, "qxcli clean" is killed
# (as a crash or a power cut would end it) once its backup's manifest lists a chosen item: the
# first file, a key among the component keys, the first value in the middle of the registry
# items. Each time the backup it leaves must be restorable: "qxcli restore" fails on nothing, and
# the machine is as it was before the clean-up (every key and value, every file byte for byte and
# its attributes), Kestrune's own backups aside.
# Usage: interrupted_cleanup.sh BIN_FOLDER SIGNATURE_PACKAGE
set -u
bin=$1
package=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix="${KESTRUNE_WINEPREFIX:-$root/build/wineprefix}"
drive_c=$prefix/drive_c
backups=$drive_c/ProgramData/Kestrune/Backups
wine_run() { bash "$root/tools/wine-run.sh" "$@"; }
fixture() { bash "$root/tests/fixtures/stubborn/run_fixture.sh" "$bin/stubborn_fixture.exe" "$@"; }
qxcli() { wine_run "$bin/qxcli.exe" --utf8 "$@" 2>>"$log"; }
machine_state() { python3 "$here/machine_state.py" "$@"; }
state=$drive_c/windows/temp/kestrune-interrupted   # a noise folder: the listings do not see themselves
state_windows='C:\windows\temp\kestrune-interrupted'

log=$(mktemp)
work=$(mktemp -d)
failures=0
checks=0
pass() { echo "ok: $1"; checks=$((checks + 1)); }
fail() { echo "FAILED: $1"; [ $# -gt 1 ] && cat "$2"; failures=$((failures + 1)); checks=$((checks + 1)); }
finish() {
  fixture remove >/dev/null
  rm -rf "$state"
  if [ "$failures" -ne 0 ]; then echo "--- qxcli's standard error:"; cat "$log"; fi
  rm -rf "$work" "$log"
  echo "$((checks - failures)) passed, $failures failed"
  exit $((failures == 0 ? 0 : 1))
}
trap finish EXIT

snapshot() {  # NAME: the registry and drive C: as sorted lines, and the program folders' files
  mkdir -p "$state" "$work/$1"
  wine_run cmd /c "reg export HKLM $state_windows\\hklm.reg /y >nul & reg export HKU $state_windows\\hku.reg /y >nul" 2>/dev/null
  machine_state listing "$drive_c" "$state/hklm.reg" "$state/hku.reg" "$work/$1/listing"
  for folder in "Program Files/Quillmoss" "Program Files (x86)/Quillmoss"; do
    [ -d "$drive_c/$folder" ] && mkdir -p "$work/$1/$folder" && cp -r "$drive_c/$folder/." "$work/$1/$folder/"
  done
  wine_run cmd /c attrib /s 'C:\Program Files\Quillmoss\*' 2>/dev/null | tr -d '\r' | sort >"$work/$1/attributes"
}

# interrupt NAME KIND COUNT: install, clean until the manifest lists COUNT items of KIND, kill,
# restore, compare.
interrupt() {
  local name=$1 kind=$2 count=$3
  fixture install verify-installed >/dev/null || { fail "$name: the fixture installs"; return; }
  # A hidden, read-only file must come back hidden and read-only.
  wine_run cmd /c attrib +h +r 'C:\Program Files\Quillmoss\uninst.exe' >/dev/null 2>&1
  snapshot "$name-before"
  wine_run "$bin/qxcli.exe" --utf8 --db "Z:$package" clean SW key=SWQUILLMOSS >"$work/$name-clean" 2>>"$log" &
  local cleanup=$!
  local backup
  backup=$(python3 "$here/end_cleanup_at.py" "$backups" "$kind" "$count" "$cleanup")
  local stopped=$?
  wait "$cleanup"
  local status=$?
  if [ "$stopped" -eq 0 ] && [ "$status" -eq 137 ]; then
    pass "$name: the clean-up was killed once its manifest listed $kind $count"
  else
    echo "watcher $stopped, clean-up exit status $status" >"$work/status"
    fail "$name: the clean-up was killed once its manifest listed $kind $count" "$work/status"
    return
  fi
  cp "$backups/$backup/manifest.txt" "$work/$name-manifest"
  # The clean-up stopped before its last item: the shortcut on the desktop is still there.
  if grep -q "Desktop" "$work/$name-manifest"; then fail "$name: the clean-up stopped half-way" "$work/$name-manifest"; else pass "$name: the clean-up stopped half-way"; fi

  qxcli restore "$backup" | tr -d '\r' >"$work/$name-restore"
  local restore_status=${PIPESTATUS[0]}
  # An item backed up but not yet deleted when the clean-up was killed is there: that is no failure.
  if grep -q "^未能恢复" "$work/$name-restore" || { [ "$restore_status" -ne 0 ] && [ "$restore_status" -ne 4 ]; }; then
    fail "$name: the restore fails on nothing (exit status $restore_status)" "$work/$name-restore"
  else
    pass "$name: the restore fails on nothing"
  fi
  grep -q "^已恢复" "$work/$name-restore" && pass "$name: the restore put items back" ||
    fail "$name: the restore put items back" "$work/$name-restore"

  snapshot "$name-after"
  if machine_state diff "$work/$name-before/listing" "$work/$name-after/listing" --ignore-backups >"$work/diff"; then
    pass "$name: every key, value, folder and file is back"
  else
    { echo "--- manifest:"; cat "$work/$name-manifest"; echo "--- restore:"; cat "$work/$name-restore"; echo "--- differences:"; cat "$work/diff"; } >>"$work/diff-all"
    fail "$name: every key, value, folder and file is back" "$work/diff-all"
    rm -f "$work/diff-all"
  fi
  if diff -r "$work/$name-before" "$work/$name-after" -x listing >"$work/diff"; then
    pass "$name: the program's files are back byte for byte, with their attributes"
  else
    fail "$name: the program's files are back byte for byte, with their attributes" "$work/diff"
  fi
  fixture remove >/dev/null
}

interrupt "after the first file" file 1
interrupt "among the component keys" key 8
interrupt "in the middle of the registry items" value 1
