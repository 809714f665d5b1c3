#!/usr/bin/env bash
# The man pages render, and groff finds nothing to warn about; mkhdr's
# page names every option that mkhdr --help lists.
#   man_test.sh DOCS_DIR [MKHDR]
set -euo pipefail
. "$(dirname "$0")/shell_support.sh"
command -v groff >/dev/null || skip "no groff"
for page in "$1"/mkbin.1 "$1"/mkarr.1 "$1"/mkhdr.1; do
  warnings=$(groff -ww -z -man -t "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$text" ] || fail "$page: $text"
    MANWIDTH=80 man -l "$page" | holds "EXIT STATUS" || fail "$page: no EXIT STATUS"
  fi
  echo "$page: clean"
done
if [ -n "${2:-}" ]; then
  text=$(groff -man -t -Tutf8 "$1/mkhdr.1" 2>/dev/null | sed 's/.\x08//g; s/\xe2\x80\x90/-/g')
  for option in $("$2" --help | grep -o -e '--[a-z-]*' | sort -u); do
    holds -F -- "$option" <<<"$text" || fail "mkhdr.1 does not name $option"
  done
  echo "mkhdr.1 names every option of mkhdr --help"
fi
