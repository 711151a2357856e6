#!/bin/sh
# The zip's talve.exe as a Windows screen reader's client reads it under Wine, through
# UI Automation (uia_tree.exe): every element below the window is named, and the
# controls are those of accessible_controls.tsv, each once, by its caption; then the
# program ends as ever.
#   uia_under_wine.sh ZIP ACCESSIBLE_CONTROLS_TSV [UIA_TREE_EXE]
set -eu
zip=$1
expected=$2
if [ $# -lt 3 ]; then
    echo "skipped: UI Automation's walk: these MinGW-w64 headers declare no IUIAutomation (Debian 12's; Debian 13's do)"
    exit 77
fi
probe=$3
. "$(dirname "$0")/../app/xserver.sh"
. "$(dirname "$0")/talve_exe.sh"
begin_wine_test
open_zipped_talve "$zip"

status=0
timeout 60 wine "$probe" "INFORMATICA   TALVE" >"$work/tree" || status=$?
case $status in
0) ;;
2)
    echo "skipped: UI Automation's walk: $(wine --version) registers no CUIAutomation"
    exit 77
    ;;
124)
    echo "the walk of the window's UI Automation tree did not end in 60 s" >&2
    exit 1
    ;;
*)
    echo "uia_tree.exe failed with exit code $status" >&2
    exit 1
    ;;
esac
tr -d '\r' <"$work/tree" >"$work/elements"
# Read through, the program still answers and ends with "Salir".
xdotool windowfocus --sync "$window"
click_control button Salir
expect_clean_exit "$talve"

# A text box's scroll area comes as an unnamed panel inside it, as on Linux its filler.
awk -F '\t' '$2 == "" && !($1 == "panel" && $3 == "text") {
    print "a " $1 " inside a " $3 " has no name"; failed = 1 } END { exit failed }' \
    "$work/elements" >&2 || exit 1
awk -F '\t' '$1 ~ /^(text|list|button|panel|radio|check)$/ && $2 != "" { print $1 "\t" $2 }' \
    "$work/elements" | sort >"$work/found"
sort "$expected" >"$work/expected"
if ! cmp -s "$work/found" "$work/expected"; then
    echo "the controls UI Automation gave (+) differ from the window's (-):" >&2
    diff "$work/expected" "$work/found" | sed -n 's/^< /- /p; s/^> /+ /p' >&2
    exit 1
fi
# Wine 10's client answers no control pattern, nor the properties of one (E_NOTIMPL).
echo "skipped: checked states over UI Automation: Wine's client reads no control pattern; tst_accessibility asks Qt's own layer"
echo "UI Automation under Wine: $(wc -l <"$work/found") controls, each once by its caption"
