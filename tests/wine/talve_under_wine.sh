#!/bin/sh
# The portable zip's talve.exe under Wine on a private X server, as a shop runs it:
# the window appears at its size in its frame, centred; the worked case (its
# particulars typed without accents, which typing_under_wine.sh types), "T O T A L",
# "Grabar" through the Windows save dialog, the file byte for byte; saves as a device's
# name and as a name with a final dot refused; "Salir" ends it with exit code 0, and
# nothing is left in the registry under Qt's name.
#   talve_under_wine.sh ZIP EXPECTED_FILE
set -eu
zip=$1
expected=$2
. "$(dirname "$0")/../app/xserver.sh"
. "$(dirname "$0")/talve_exe.sh"
begin_wine_test
open_zipped_talve "$zip"

save_worked_case "$work" "$expected"

# A device's name, and a name Windows would save without its final dot: the error box,
# and nothing written.
for name in CON presupuesto.; do
    save_through_dialog "$(winepath -w "$work")\\$name" error_box_shown
    answer_box Return "Programa de Venta de Computadoras - TALVE"
    listing=$(ls -A "$work")
    [ "$listing" = "$(printf '%s\n' presupuesto.txt "$(basename "$zip" .zip)")" ] \
        || { echo "saving as $name left: $listing" >&2; exit 1; }
    expect_saved "$work/presupuesto.txt" "$expected"
done

leave_after_save
echo "talve.exe under Wine: window 678x443 in a frame at $x,$y; the worked case saved byte for byte; exit code 0"
