#!/bin/sh
# The Debian package as lintian sees it: info and pedantic tags are advice; errors and
# warnings fail, but one, for one reason. lintian reports whatever "appstreamcli
# validate-tree" says of the package as a single tag; what AppStream says is then read
# itself, and only AppStream 1.0's missing home page is accepted: the shop has no web
# site (tests/desktop/check_metainfo.sh too).
#   deb_lintian.sh DEB
set -eu
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lintian --fail-on none "$deb" >"$work/lintian.txt" 2>&1 \
    || { echo "lintian could not check $deb: $(cat "$work/lintian.txt")" >&2; exit 1; }
cat "$work/lintian.txt"
appstream_tag="W: talve: appstream-metadata-validation-failed "
if grep -E '^[EW]: ' "$work/lintian.txt" | grep -qvF "$appstream_tag"; then
    echo "lintian found errors or warnings in $deb" >&2
    exit 1
fi
if grep -qF "$appstream_tag" "$work/lintian.txt"; then
    dpkg-deb -x "$deb" "$work/tree"
    said=$(appstreamcli validate-tree --no-net "$work/tree" 2>&1) || true
    # "W: com.informaticatalve.talve:~: url-homepage-missing" -> "url-homepage-missing"
    [ "$(echo "$said" | sed -n 's/^ *[EWIP]: [^ ]* \(.*[^ ]\) *$/\1/p')" = url-homepage-missing ] \
        || { echo "AppStream finds more than the missing home page in the package's listing: $said" >&2; exit 1; }
    echo "lintian: appstream-metadata-validation-failed is AppStream's url-homepage-missing alone"
fi
