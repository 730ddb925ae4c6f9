#!/usr/bin/env bash
# End to end, a backup planted by another account: a folder in the backups folder whose manifest
# and copies would put a file and a key back, owned by another Linux user (Wine reports such a file
# as Anonymous Logon's, S-1-5-7). "qxcli restore" must refuse it whole, say why and exit 4, and
# write nothing; the same backup owned by the user running Wine is restored, so the owner was the
# reason. Giving a file another owner needs root: without it the test says it is skipped.
# Usage: planted_backup.sh BIN_FOLDER
set -u
bin=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix="${KESTRUNE_WINEPREFIX:-$root/build/wineprefix}"
drive_c=$prefix/drive_c
backups=$drive_c/ProgramData/Kestrune/Backups
id="2020-01-01 00-00-00 planted"
planted=$backups/$id
target='C:\kestrune-planted\payload.txt'
key='HKEY_CURRENT_USER\Software\KestrunePlanted'
wine_run() { bash "$root/tools/wine-run.sh" "$@"; }

work=$(mktemp -d)
failures=0
checks=0
pass() { echo "ok: $1"; checks=$((checks + 1)); }
fail() { echo "FAILED: $1"; [ $# -gt 1 ] && cat "$2"; failures=$((failures + 1)); checks=$((checks + 1)); }
finish() {
  rm -rf "$planted" "$drive_c/kestrune-planted"
  wine_run reg delete "$key" /f >/dev/null 2>&1
  rm -rf "$work"
  echo "$((checks - failures)) passed, $failures failed"
  exit $((failures == 0 ? 0 : 1))
}
trap finish EXIT

# The backups folder as a clean-up leaves it, then the planted backup in it.
mkdir -p "$backups"
rm -rf "$planted" "$drive_c/kestrune-planted"
wine_run reg delete "$key" /f >/dev/null 2>&1
mkdir -p "$planted"
printf 'planted bytes' >"$planted/0001.file"
{ printf '\xff\xfe'; printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Planted"="yes"\r\n\r\n' "$key" | iconv -f UTF-8 -t UTF-16LE; } >"$planted/0002.reg"
printf 'file\tdefault\t0001.file\tbacked up\t%s\r\nkey\tdefault\t0002.reg\tbacked up\t%s\r\n' "$target" "$key" >"$planted/manifest.txt"

if ! chown -R 65534:65534 "$planted" 2>/dev/null; then
  echo "skipped: a planted backup owned by another account (giving a folder another owner needs root)"
  exit
fi
wine_run "$bin/qxcli.exe" --utf8 restore "$id" 2>/dev/null | tr -d '\r' >"$work/refused"
status=${PIPESTATUS[0]}
[ "$status" = 4 ] && pass "a backup owned by another account is refused with exit status 4" ||
  { echo "exit status $status" >>"$work/refused"; fail "a backup owned by another account is refused with exit status 4" "$work/refused"; }
expected="未能恢复: C:\\ProgramData\\Kestrune\\Backups\\$id (不是本机管理员、SYSTEM 或当前用户的备份, 不予恢复: C:\\ProgramData\\Kestrune\\Backups\\$id 的所有者是 S-1-5-7)"
grep -qxF -- "$expected" "$work/refused" && grep -qxF "恢复完成: 已恢复 0 项, 未恢复 1 项" "$work/refused" &&
  pass "the refusal names the backup and its owner and counts one failure" ||
  { echo "expected: $expected" >>"$work/refused"; fail "the refusal names the backup and its owner and counts one failure" "$work/refused"; }
if [ -e "$drive_c/kestrune-planted" ] || wine_run reg query "$key" >/dev/null 2>&1; then
  fail "nothing of it is written"
else
  pass "nothing of it is written"
fi

# Its manifest alone belonging to another account is enough.
chown -R "$(id -u):$(id -g)" "$planted"
chown 65534:65534 "$planted/manifest.txt"
wine_run "$bin/qxcli.exe" --utf8 restore "$id" 2>/dev/null | tr -d '\r' >"$work/manifest-refused"
grep -q "manifest.txt 的所有者是 S-1-5-7)$" "$work/manifest-refused" && pass "a manifest owned by another account is refused" ||
  fail "a manifest owned by another account is refused" "$work/manifest-refused"

# The same backup, the user's own: restored.
chown "$(id -u):$(id -g)" "$planted/manifest.txt"
wine_run "$bin/qxcli.exe" --utf8 restore "$id" 2>/dev/null | tr -d '\r' >"$work/restored"
status=${PIPESTATUS[0]}
if [ "$status" = 0 ] && [ "$(cat "$drive_c/kestrune-planted/payload.txt" 2>/dev/null)" = "planted bytes" ] &&
   wine_run reg query "$key" /v Planted >/dev/null 2>&1; then
  pass "owned by the user restoring, the same backup is restored"
else
  echo "exit status $status" >>"$work/restored"
  fail "owned by the user restoring, the same backup is restored" "$work/restored"
fi
