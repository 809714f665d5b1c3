#!/usr/bin/env bash
# The man pages render, and groff finds nothing to warn about.
#   man_test.sh DOCS_DIR
set -euo pipefail
. "$(dirname "$0")/shell_support.sh"
command -v groff >/dev/null || skip "no groff"
for page in "$1"/mkbin.1 "$1"/mkarr.1; do
  warnings=$(groff -ww -z -man -t "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$text" ] || { echo "$page: $text"; exit 1; }
    MANWIDTH=80 man -l "$page" | grep -q "EXIT STATUS" || { echo "$page: no EXIT STATUS"; exit 1; }
  fi
  echo "$page: clean"
done
