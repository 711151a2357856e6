#!/bin/sh
# What the Debian package holds: every file a shop's desktop looks for, and manual pages
# (English and Spanish) that name every file the package installs.
#   deb_contents.sh DEB
set -eu
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./\(.*[^/]\)$|/\1|p')
id=com.informaticatalve.talve
for file in /usr/bin/talve /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
    /usr/share/icons/hicolor/32x32/apps/$id.png /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/man/man1/talve.1.gz /usr/share/man/es/man1/talve.1.gz \
    /usr/share/doc/talve/copyright /usr/share/doc/talve/changelog.gz; do
    echo "$files" | grep -qx "$file" || { echo "the package does not install $file" >&2; exit 1; }
done
for page in usr/share/man/man1/talve.1.gz usr/share/man/es/man1/talve.1.gz; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$page" | gzip -d >"$work/page"
    for file in $files; do
        grep -qF "$file" "$work/page" \
            || { echo "the manual page /$page does not name $file, which the package installs" >&2; exit 1; }
    done
done
echo "$(echo "$files" | wc -l) files, each named in both manual pages"
