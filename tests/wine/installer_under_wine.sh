#!/bin/sh
# The installer under Wine, as a shop runs it. "/S" installs for all users, into
# Program Files with a Start-menu entry and an entry in the machine's list of programs;
# the installed talve.exe, started from a working folder, saves the worked case
# through the Windows dialog byte for byte and "Salir" ends it (exit code 0, nothing
# of Qt's in the registry); installing over an earlier install keeps one entry and
# puts the newer program in place. While the installed talve.exe runs, "/S" waits 10 s,
# installs and uninstalls nothing and ends with exit code 4, and the uninstaller run by
# a person asks to close it first; a program that ends within the wait lets "/S" go on.
# "/S" uninstalls it all. "/S /AllUsers" is "/S"; "/S /CurrentUser" installs for the
# user alone, into the user's programs folder, with the user's Start menu and list of
# programs, and nothing in Program Files or the machine's registry. "/D=" installs into
# the folder it names; a file the installer cannot write ends it with exit code 2.
#   installer_under_wine.sh INSTALLER PROGRAM EXPECTED_FILE VERSION
set -eu
installer=$1
program=$2
expected=$3
version=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../app/xserver.sh"
. "$here/talve_exe.sh"
begin_wine_test
# A prefix of its own, so that a failure leaves the run's as it was.
"$here/prefix_copy.sh" "$WINEPREFIX" "$work/prefix"
WINEPREFIX=$work/prefix
fail() {
    # printf: dash's echo would read the backslashes of Windows paths.
    printf '%s\n' "$*" >&2
    exit 1
}
machine='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
windows_profile=$(wine cmd /c echo %USERPROFILE% | tr -d '\r')
profile=$(winepath -u "$windows_profile")
public=$(wine cmd /c echo %PUBLIC% | tr -d '\r')
# Where an install for all users (the default) or for the user alone puts its files,
# its Start-menu entry and its entry in the list of programs.
for_all_users() {
    folder="$WINEPREFIX/drive_c/Program Files/TALVE"
    shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TALVE.lnk"
    key="$machine\TALVE"
    windows_folder='C:\Program Files\TALVE'
    documents="$public\Documents"
}
for_current_user() {
    folder="$profile/AppData/Local/Programs/TALVE"
    shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/TALVE.lnk"
    key="$user\TALVE"
    windows_folder=$(winepath -w "$folder")
    documents="$windows_profile\Documents"
}
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
entries() { wine reg query "$1" /s 2>/dev/null | tr -d '\r' | grep -c 'DisplayName *REG_SZ *TALVE$' || true; }
install() {
    wine "$installer" /S "$@" || fail "the installer ($*) ended with status $?"
    wineserver -w
}
uninstall() {
    wine "$folder/desinstalar.exe" /S || fail "the uninstaller ended with status $?"
    wineserver -w
}
# The install as it should stand.
expect_installed() {
    [ -f "$folder/talve.exe" ] || fail "no talve.exe in $folder"
    cmp -s "$folder/talve.exe" "$program" || fail "the installed talve.exe is not the program"
    [ -f "$folder/translations/qtbase_es.qm" ] || fail "no Spanish translation beside talve.exe"
    for licence in talve qt-lgpl-3 qt-relinking mingw-w64-runtime gcc-runtime wine-fonts-lgpl-2.1; do
        [ -s "$folder/licences/$licence.txt" ] || fail "no licences/$licence.txt beside talve.exe"
    done
    [ -f "$shortcut" ] || fail "no entry in the Start menu at $shortcut"
    # It starts the installed program, with no arguments, in the documents folder of
    # those it was installed for, where a bare name is saved.
    read_shortcut=$(/usr/bin/python3 "$here/shortcut.py" "$shortcut")
    [ "$read_shortcut" = "$(printf 'target=%s\narguments=\nworking=%s' "$windows_folder\talve.exe" "$documents")" ] \
        || fail "the Start-menu entry reads: $read_shortcut"
    [ "$(value DisplayName)" = TALVE ] || fail "no TALVE in the list of programs at $key"
    [ "$(value DisplayVersion)" = "$version" ] || fail "the list of programs has version $(value DisplayVersion), not $version"
    [ "$(value QuietUninstallString)" = "\"$windows_folder\\desinstalar.exe\" /S" ] \
        || fail "the list of programs uninstalls with $(value QuietUninstallString)"
}
# Nothing left of the install.
expect_uninstalled() {
    [ ! -e "$folder" ] || fail "the uninstall left $(ls -R "$folder")"
    [ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
    [ "$(entries "$machine")" -eq 0 ] && [ "$(entries "$user")" -eq 0 ] \
        || fail "the uninstall left TALVE in a list of programs"
}

for_all_users
# Run by a person and cancelled (Escape, then "Yes" to its question): exit code 1, and
# nothing installed. The question is the window of the installer's title that is not
# its pages' window (whose title, in NSIS 3.08, ends in a space).
wine "$installer" &
asking=$!
wait_for_box "Instalación de TALVE.*"
pages=$box
xdotool windowfocus --sync "$pages" key Escape
tries=0
until question=$(xdotool search --onlyvisible --name "^Instalación de TALVE" 2>/dev/null | grep -vx "$pages" | head -n 1) \
    && [ -n "$question" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 400 ] || fail "Escape asked nothing in 20 s; $(visible_windows)"
    sleep 0.05
done
xdotool windowfocus --sync "$question" key Return
status=0
wait "$asking" || status=$?
[ "$status" -eq 1 ] || fail "the installer cancelled by a person ended with status $status, not 1"
[ ! -e "$folder" ] || fail "the cancelled installer left $folder"

install
expect_installed

cd "$work"
open_talve "$windows_folder\\talve.exe"
save_worked_case "$work" "$expected"

# The program runs: neither the installer nor the uninstaller touches its folder. "/S"
# waits 10 s for it to end before it gives up.
echo "a licence as it was" >"$folder/licences/talve.txt"
status=0
began=$(date +%s)
wine "$installer" /S || status=$?
waited=$(($(date +%s) - began))
[ "$status" -eq 4 ] || fail "the installer over the running program ended with status $status, not 4"
[ "$waited" -ge 9 ] && [ "$waited" -le 30 ] \
    || fail "the installer over the running program gave up after $waited s, not after its 10 s wait"
# The uninstaller says its exit code only when it runs as itself (_?=FOLDER, which
# must come last and unquoted): each word its own argument, so that Wine quotes none.
status=0
# shellcheck disable=SC2046 # one argument for each word of the folder
wine "$folder/desinstalar.exe" /S $(printf '_?=%s' "$windows_folder") || status=$?
[ "$status" -eq 4 ] || fail "the uninstaller of the running program ended with status $status, not 4"
# Run by a person, it asks to close the program first; "Cancelar" ends it with 4.
# shellcheck disable=SC2046 # one argument for each word of the folder
wine "$folder/desinstalar.exe" $(printf '_?=%s' "$windows_folder") &
asking=$!
wait_for_box "Desinstalación de TALVE"
answer_box Escape "Desinstalación de TALVE"
status=0
wait "$asking" || status=$?
[ "$status" -eq 4 ] || fail "the uninstaller, cancelled while the program runs, ended with status $status, not 4"
[ "$(cat "$folder/licences/talve.txt")" = "a licence as it was" ] || fail "the installer wrote into the running program's folder"
cmp -s "$folder/talve.exe" "$program" || fail "the running program's talve.exe changed"
# A program that ends within the 10 s lets "/S" go on.
wine "$installer" /S &
installing=$!
sleep 2
leave_after_save
status=0
wait "$installing" || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the installer, with the program ended within its wait, ended with status $status"
[ "$(cat "$folder/licences/talve.txt")" != "a licence as it was" ] || fail "the install after the program ended left the earlier licence"

# An earlier install, older and with another program: the newer takes its place.
wine reg add "$key" /v DisplayVersion /d 0.9.0 /f >/dev/null 2>&1
echo "an earlier talve.exe" >"$folder/talve.exe"
install
cmp -s "$folder/talve.exe" "$program" || fail "the upgrade left the earlier talve.exe"
[ "$(value DisplayVersion)" = "$version" ] || fail "after the upgrade the list of programs has $(value DisplayVersion), not $version"
[ "$(entries "$machine")" -eq 1 ] || fail "after the upgrade the list of programs has $(entries "$machine") TALVE entries"

# The uninstaller runs from a copy of itself, and ends after the one it started.
uninstall
expect_uninstalled

install /AllUsers
expect_installed
uninstall
expect_uninstalled

# For the user alone: nothing in Program Files or the machine's registry.
for_current_user
install /CurrentUser
expect_installed
[ ! -e "$WINEPREFIX/drive_c/Program Files/TALVE" ] || fail "the install for the user alone wrote into Program Files"
! wine reg query "$machine\TALVE" >/dev/null 2>&1 || fail "the install for the user alone wrote into the machine's list of programs"
open_talve "$windows_folder\\talve.exe"
mkdir "$work/user"
save_worked_case "$work/user" "$expected"
leave_after_save
# Upgraded as it was installed, with plain /S.
echo "an earlier talve.exe" >"$folder/talve.exe"
install
cmp -s "$folder/talve.exe" "$program" || fail "the upgrade of the install for the user alone left the earlier talve.exe"
[ ! -e "$WINEPREFIX/drive_c/Program Files/TALVE" ] || fail "the upgrade of the install for the user alone went to Program Files"
uninstall
expect_uninstalled

# Into another folder: /D=, last and unquoted, each word its own argument so that Wine
# quotes none, as a shop types it.
for_all_users
folder="$WINEPREFIX/drive_c/Otra carpeta/TALVE"
windows_folder='C:\Otra carpeta\TALVE'
install '/D=C:\Otra' 'carpeta\TALVE'
expect_installed
uninstall
expect_uninstalled

# A file it cannot write (a folder where talve.exe goes): NSIS's own failure, 2.
for_all_users
mkdir -p "$folder/talve.exe"
status=0
wine "$installer" /S || status=$?
wineserver -w
[ "$status" -eq 2 ] || fail "the installer that could not write talve.exe ended with status $status, not 2"
rm -rf "$folder"
echo "installer under Wine: installed for all users and for the user alone, saved the worked case, kept off the running program (exit code 4), upgraded in place, uninstalled; $(wc -c <"$installer") bytes"
