#!/usr/bin/env bash
# The online update end to end under Wine. Update folders are made with the release tool and
# served on 127.0.0.1, then the window test and qxcli update run against them:
#   good      the new database and Kestrune.exe 1.0.1.0, signed with the test key
#   tampered  good, with the database changed after signing
#   short     good, but the server stops after 1000 bytes of the database
#   badsig    good, signed with a key the program does not know
#   current   an update whose only file is not newer than the installed one
#   whatsnew  good, with a what's-new text in rich text format
#   database  the new database alone
#   damaged   a database that cannot be unpacked, signed all the same
#   actions   good, with a message and a question before the downloads
#   newer     the new database alone at serial 5, expiring in 30 days
#   replayed  an older file (serial 4) announcing the old database: refused after newer
#   expired   the new database at serial 6, whose expiry day has passed: refused
#   stalled   the new database on a server that accepts and then says nothing
#   large     a database of two megabytes sent a block every half second: only a cancel ends it soon
# Usage: update_end_to_end.sh E2E_FOLDER QVRELEASE TEST_KEY OLD_DB NEW_DB
#   E2E_FOLDER holds Kestrune.exe 1.0.0.0 and the window test, new/Kestrune.exe 1.0.1.0 and
#   console/qxcli.exe, all trusting the test key.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root="$here/../.."
e2e=$1 qvrelease=$2 key=$3 old_db=$4 new_db=$5

if [ -z "${KESTRUNE_TEST_HTTP:-}" ]; then
  served=$(mktemp -d)
  trap 'rm -rf "$served"' EXIT
  bash "$here/with_http_server.sh" "$served" -- bash "${BASH_SOURCE[0]}" "$@" "$served"
  exit $?
fi
served=$6
wine_run() { bash "$root/tools/wine-run.sh" "$@"; }
# Wine sees the Unix root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# An update folder: the files and a control file naming them at this server, signed.
make_folder() {  # NAME FILES-SECTION
  local folder="$served/$1/QV"
  mkdir -p "$folder"
  cp "$new_db" "$folder/REZ.hdb3"
  cp "$e2e/new/Kestrune.exe" "$folder/Kestrune.exe"
  printf '%s\r\n' \
    "[application]" "appupdate=1" "appname=Kestrune.exe" "appcomps=Kestrune.exe" "silentrestart=1" \
    "[update]" "descr=Kestrune 1.0.1.0" "newversion=1.0.1.0" 'localversion={APP}\Kestrune.exe' \
    "$2" | iconv -f UTF-8 -t GBK >"$folder/qv_update.INF"  # the program reads code page 936
  "$qvrelease" sign "$folder" --key "$key" >/dev/null
}
two_files() {  # DATABASE-URL PROGRAM-URL
  printf '%s\r\n' "[files]" "count=2" \
    "[file1]" "url=$1" "descr=特征库" 'targetdir={APP}' \
    "[file2]" "url=$2" "descr=主程序" "newversion=1.0.1.0" 'localversion={APP}\Kestrune.exe' 'targetdir={APP}'
}
base=$KESTRUNE_TEST_HTTP
make_folder good "$(two_files "$base/good/QV/REZ.hdb3" "$base/good/QV/Kestrune.exe")"
make_folder tampered "$(two_files "$base/tampered/QV/REZ.hdb3" "$base/tampered/QV/Kestrune.exe")"
# One byte changed, the length kept: only the hash can tell.
printf 'X' | dd of="$served/tampered/QV/REZ.hdb3" bs=1 seek=100 conv=notrunc status=none
make_folder short "$(two_files "$base/cut/1000/short/QV/REZ.hdb3" "$base/short/QV/Kestrune.exe")"
make_folder badsig "$(two_files "$base/badsig/QV/REZ.hdb3" "$base/badsig/QV/Kestrune.exe")"
other_key="$served/other_key.pem"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$other_key" 2>/dev/null
"$qvrelease" sign "$served/badsig/QV" --key "$other_key" >/dev/null
make_folder whatsnew "$(printf '%s\r\n' "[whatsnew]" "file=$base/whatsnew/QV/qv_update_new.txt" "caption=更新说明")
$(two_files "$base/whatsnew/QV/REZ.hdb3" "$base/whatsnew/QV/Kestrune.exe")"
printf '%s' '{\rtf1\ansi 1.0.1.0: new catalogue}' >"$served/whatsnew/QV/qv_update_new.txt"
# database_only NAME DATABASE [SIGN-OPTIONS...]: the database alone, without [application], at
# $base/NAME/QV/REZ.hdb3 or at database_url when that is set.
database_only() {
  mkdir -p "$served/$1/QV"
  cp "$2" "$served/$1/QV/REZ.hdb3"
  printf '%s\r\n' "[update]" "unconditional=1" "[files]" "count=1" \
    "[file1]" "url=${database_url:-$base/$1/QV/REZ.hdb3}" "descr=特征库" 'targetdir={APP}' |
    iconv -f UTF-8 -t GBK >"$served/$1/QV/qv_update.INF"
  "$qvrelease" sign "$served/$1/QV" --key "$key" "${@:3}" >/dev/null
}
database_only database "$new_db"
database_only newer "$new_db" --serial 5 --valid-days 30
database_only replayed "$old_db" --serial 4
# The release tool refuses to sign a file past its day: this one is dated back and signed by hand.
database_only expired "$new_db" --serial 6
sed -i 's|^\[update\]\r$|[update]\r\nexpires=01/01/2020\r|' "$served/expired/QV/qv_update.INF"
openssl dgst -sha256 -sign "$key" -out "$served/expired/QV/qv_update.INF.sig" "$served/expired/QV/qv_update.INF"
head -c 3000 /dev/urandom >"$served/damaged.hdb3"
database_only damaged "$served/damaged.hdb3"
database_url="$base/stall/stalled/QV/REZ.hdb3" database_only stalled "$new_db"
head -c 2097152 /dev/urandom >"$served/large.hdb3"
database_url="$base/slow/500/large/QV/REZ.hdb3" database_only large "$served/large.hdb3"
make_folder actions "$(printf '%s\r\n' "[action]" 'msg=第一行\n第二行' "query=现在升级吗?")
$(two_files "$base/actions/QV/REZ.hdb3" "$base/actions/QV/Kestrune.exe")"
make_folder current "$(printf '%s\r\n' "[files]" "count=1" "[file1]" "url=$base/current/QV/Kestrune.exe" \
  "descr=主程序" "newversion=1.0.0.0" 'localversion={APP}\Kestrune.exe' 'targetdir={APP}')"

export KESTRUNE_UPDATE_OLD_DB KESTRUNE_UPDATE_NEW_DB KESTRUNE_UPDATE_NEW_EXE
KESTRUNE_UPDATE_OLD_DB=$(windows_path "$old_db")
KESTRUNE_UPDATE_NEW_DB=$(windows_path "$new_db")
KESTRUNE_UPDATE_NEW_EXE=$(windows_path "$e2e/new/Kestrune.exe")

# The update remembers the highest serial it accepted in QVUPDATE.INI in the user's documents
# folder. The runs start with none remembered, and the user's file is put back at the end.
prefix_drive="${KESTRUNE_WINEPREFIX:-$root/build/wineprefix}/drive_c"
documents="$prefix_drive/users/${USER:-$(id -un)}/Documents"
[ -d "$documents" ] || { echo "FAIL: no documents folder $documents in the prefix"; exit 1; }
settings="$documents/QVUPDATE.INI"
kept_settings="$served/QVUPDATE.INI.kept"
[ -f "$settings" ] && mv "$settings" "$kept_settings"
# (An EXIT trap's last status becomes the script's: a missing kept file must not fail the run.)
put_settings_back() {
  rm -f "$settings"
  if [ -f "$kept_settings" ]; then mv "$kept_settings" "$settings"; fi
}
trap put_settings_back EXIT

status=0
# Programs the test starts inherit Wine's standard error: keep it off ctest's pipe.
wine_run "$e2e/test_update_window.exe" 2>/dev/null || status=1
rm -f "$settings"  # the window's last test accepted serial 5

# qxcli update in an installation of its own: the database is replaced, the program is left to
# the window, and every failure leaves the database as it was.
install="$prefix_drive/kestrune-qxcli-update"
fail() { echo "FAIL: $*"; status=1; }
fresh_installation() {
  rm -rf "$install" && mkdir -p "$install"
  cp "$e2e/console/qxcli.exe" "$old_db" "$install/"
  cp "$e2e/Kestrune.exe" "$install/Kestrune.exe"
}
run_qxcli() {  # FOLDER [--yes]: prints qxcli's output, sets code
  fresh_installation
  run_qxcli_again "$@"
}
run_qxcli_again() {  # FOLDER [--yes]: in the installation the last run left
  code=0
  output=$(wine_run 'C:\kestrune-qxcli-update\qxcli.exe' --utf8 update --url "$base/$1/QV/qv_update.INF" "${@:2}" 2>&1) || code=$?
}
expect() {  # CASE EXPECTED-CODE EXPECTED-DATABASE PATTERN...
  local name=$1 want=$2 database=$3
  shift 3
  [ "$code" = "$want" ] || fail "$name: exit code $code, expected $want"$'\n'"$output"
  cmp -s "$install/REZ.hdb3" "$database" || fail "$name: the database is not the expected one"
  cmp -s "$install/Kestrune.exe" "$e2e/Kestrune.exe" || fail "$name: the program changed"
  for pattern in "$@"; do
    grep -q -- "$pattern" <<<"$output" || fail "$name: no line matching '$pattern' in"$'\n'"$output"
  done
}
run_qxcli good --yes
expect "qxcli good" 0 "$new_db" "^placed: .*REZ.hdb3" "^program component left to the window: Kestrune.exe"
run_qxcli good
expect "qxcli good without --yes" 0 "$old_db" "^question: Download update files ? -> no" "^declined"
run_qxcli tampered --yes
expect "qxcli tampered" 4 "$old_db" "^failed: REZ.hdb3: .*SHA-256"
run_qxcli short --yes
expect "qxcli short" 4 "$old_db" "^failed: REZ.hdb3: .*1000"
run_qxcli badsig --yes
expect "qxcli badsig" 4 "$old_db" "^Invalid signature in update control file" "^stopped: "
run_qxcli damaged --yes
expect "qxcli damaged database" 4 "$old_db" "^failed: REZ.hdb3: "
run_qxcli actions
expect "qxcli actions without --yes" 0 "$old_db" "^message: 第一行" "^第二行" "^question: 现在升级吗? -> no" "^declined"
run_qxcli database --yes
expect "qxcli database" 0 "$new_db" "^placed: .*REZ.hdb3" "^database replaced: "
run_qxcli current --yes
expect "qxcli current" 0 "$old_db" "^no update"
# A server that says nothing ends the transfer at its time-out instead of holding the run.
run_qxcli stalled --yes
expect "qxcli stalled" 4 "$old_db" "^failed: REZ.hdb3: time-out: the server sent nothing for "
# Ctrl+C (SIGINT, which Wine hands to the console's control handlers) once the slow transfer is
# under way: the run ends as cancelled, with its own exit code, and the database stays.
fresh_installation
console_output="$served/cancelled.out"
bash "$root/tools/wine-run.sh" 'C:\kestrune-qxcli-update\qxcli.exe' --utf8 update --url "$base/large/QV/qv_update.INF" \
  --yes >"$console_output" 2>&1 &
console=$!
for _ in $(seq 600); do
  grep -q "^Download : .*/slow/500/" "$console_output" && break
  sleep 0.1
done
sleep 2  # a few blocks on their way
kill -INT "$console"
code=0
wait "$console" || code=$?
output=$(cat "$console_output")
expect "qxcli cancelled with Ctrl+C" 8 "$old_db" "^Download : .*/slow/500/" "^cancelled: "
# Every file so far had serial 1. A newer one is accepted; an older one replayed after it is
# refused before anything is fetched, and so is one past its day; the newer one fetched again
# is still good, and the refused serial 6 was not remembered.
run_qxcli newer --yes
expect "qxcli newer" 0 "$new_db" "^placed: .*REZ.hdb3"
run_qxcli_again replayed --yes
expect "qxcli replayed after newer" 6 "$new_db" "^升级控制文件比已接受过的旧, 已拒绝: 序号 4 低于已接受的 5" \
  "^stopped: 升级控制文件比已接受过的旧, 已拒绝: 序号 4 低于已接受的 5, 本次升级未做任何改动"
grep -q "^downloaded: .*REZ" <<<"$output" && fail "qxcli replayed: the database was downloaded"$'\n'"$output"
run_qxcli expired --yes
expect "qxcli expired" 7 "$old_db" "^升级控制文件已过期, 已拒绝: expires=01/01/2020" "^stopped: "
grep -q "^downloaded: .*REZ" <<<"$output" && fail "qxcli expired: the database was downloaded"$'\n'"$output"
run_qxcli newer --yes
expect "qxcli newer again" 0 "$new_db" "^placed: .*REZ.hdb3"
rm -rf "$install"
[ "$status" -eq 0 ] && echo "update end to end: passed"
exit "$status"
