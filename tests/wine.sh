# Sourced by the checks that run Windows programs: $wine is wine64 (it may
# not exist: the caller decides what that means), $work a new folder with
# its own wine prefix; at the end wine is stopped and $work removed.
. "$(dirname "${BASH_SOURCE[0]}")/shell_support.sh"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
trap '"$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
