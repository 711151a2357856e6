#!/bin/sh
# Validates the software-centre listing strictly, informational issues too, and fails
# on any issue but the one that the installed AppStream reports of every listing
# valid for both Debian releases, and that only.
#   check_metainfo.sh APPSTREAMCLI METAINFO
set -eu
version=$("$1" --version | sed -n 's/^AppStream version: //p')
case $version in
# 0.16 (Debian 12) predates <developer id>, which 1.0 asks for in place of <developer_name>.
0.16.*) allowed="unknown-tag developer" ;;
# The shop has no web site to name.
1.*) allowed="url-homepage-missing" ;;
*) echo "AppStream $version: no known answer to compare with" >&2; exit 1 ;;
esac
status=0
report=$("$1" validate --no-net --strict "$2" 2>&1) || status=$?
echo "$report"
# "W: com.informaticatalve.talve:~: url-homepage-missing" -> "url-homepage-missing"
issues=$(echo "$report" | sed -n 's/^[EWIP]: [^ ]* \(.*[^ ]\) *$/\1/p')
if [ "$status" -eq 0 ] && [ -z "$issues" ]; then
    exit 0
fi
[ "$issues" = "$allowed" ] || { echo "AppStream $version: expected only \"$allowed\"" >&2; exit 1; }
echo "AppStream $version: only \"$allowed\", as expected"
