#!/bin/sh
# Renders each manual page given as man shows it, and fails on any warning from man
# or groff and on a page without its name section.
set -eu
for page in "$@"; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || {
        echo "man -l $page failed: $warnings" >&2
        exit 1
    }
    if [ -n "$warnings" ]; then
        echo "$page renders with warnings:" >&2
        echo "$warnings" >&2
        exit 1
    fi
    MANWIDTH=80 man -l "$page" | grep -q '^NAME$\|^NOMBRE$' || {
        echo "$page shows no name section" >&2
        exit 1
    }
done
