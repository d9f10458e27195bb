#!/bin/sh
# Runs a Windows test program under Wine in a prefix made for it alone and
# removed afterwards: a fresh Windows, as a user's first start finds it, with
# none of the font replacements the other window tests set.
#   fresh_prefix.sh WINE_RUN PROGRAM [ARGUMENTS...]
set -eu
runner=$1
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tessik-fresh-XXXXXX")
cleanup() {
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
WINEPREFIX=$prefix TESSIK_WINESERVER_LINGER= "$runner" "$@"
