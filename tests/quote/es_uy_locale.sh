#!/bin/sh
# Compiles the comma-decimal locale es_UY.UTF-8 into a folder, for LOCPATH.
#   es_uy_locale.sh FOLDER
set -eu
mkdir -p "$1"
localedef -i es_UY -f UTF-8 "$1/es_UY.UTF-8"
