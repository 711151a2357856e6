#!/bin/sh
# The installer under Wine, as a shop runs it: "/S" installs into Program Files with a
# Start-menu entry and an entry in the list of programs; the installed talve.exe,
# started from a working folder, saves the worked case through the Windows dialog byte
# for byte and "Salir" ends it (exit code 0, nothing of Qt's in the registry);
# installing over an earlier install keeps one entry and puts the newer program in
# place; "/S" uninstalls it all.
#   installer_under_wine.sh INSTALLER PROGRAM EXPECTED_FILE VERSION
set -eu
installer=$1
program=$2
expected=$3
version=$4
. "$(dirname "$0")/../app/xserver.sh"
. "$(dirname "$0")/talve_exe.sh"
begin_wine_test
# A prefix of its own, so that a failure leaves the run's as it was.
"$(dirname "$0")/prefix_copy.sh" "$WINEPREFIX" "$work/prefix"
WINEPREFIX=$work/prefix
folder="$WINEPREFIX/drive_c/Program Files/TALVE"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TALVE.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVE'
fail() {
    echo "$*" >&2
    exit 1
}
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
entries() { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' | grep -c 'DisplayName *REG_SZ *TALVE$' || true; }
install() {
    wine "$installer" /S || fail "the installer ended with status $?"
    wineserver -w
}

install
[ -f "$folder/talve.exe" ] || fail "no talve.exe in Program Files"
cmp -s "$folder/talve.exe" "$program" || fail "the installed talve.exe is not the program"
[ -f "$folder/translations/qtbase_es.qm" ] || fail "no Spanish translation beside talve.exe"
for licence in talve qt-lgpl-3 qt-relinking mingw-w64-runtime gcc-runtime wine-fonts-lgpl-2.1; do
    [ -s "$folder/licences/$licence.txt" ] || fail "no licences/$licence.txt beside talve.exe"
done
[ -f "$shortcut" ] || fail "no entry in the Start menu"
[ "$(value DisplayName)" = TALVE ] || fail "no TALVE in the list of programs"
[ "$(value DisplayVersion)" = "$version" ] || fail "the list of programs has version $(value DisplayVersion), not $version"
[ "$(value QuietUninstallString)" = '"C:\Program Files\TALVE\desinstalar.exe" /S' ] \
    || fail "the list of programs uninstalls with $(value QuietUninstallString)"

cd "$work"
open_talve 'C:\Program Files\TALVE\talve.exe'
save_worked_case "$work" "$expected"
leave_after_save

# An earlier install, older and with another program: the newer takes its place.
wine reg add "$key" /v DisplayVersion /d 0.9.0 /f >/dev/null 2>&1
echo "an earlier talve.exe" >"$folder/talve.exe"
install
cmp -s "$folder/talve.exe" "$program" || fail "the upgrade left the earlier talve.exe"
[ "$(value DisplayVersion)" = "$version" ] || fail "after the upgrade the list of programs has $(value DisplayVersion), not $version"
[ "$(entries)" -eq 1 ] || fail "after the upgrade the list of programs has $(entries) TALVE entries"

# The uninstaller runs from a copy of itself, and ends after the one it started.
wine "$folder/desinstalar.exe" /S
wineserver -w
[ ! -e "$folder" ] || fail "the uninstall left $(ls -R "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
[ "$(entries)" -eq 0 ] || fail "the uninstall left TALVE in the list of programs"
echo "installer under Wine: installed, saved the worked case, upgraded in place, uninstalled; $(wc -c <"$installer") bytes"
