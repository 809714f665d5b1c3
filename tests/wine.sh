# Sourced by the checks that run Windows programs: $wine is wine64 (it may
# not exist: the caller decides what that means), $work a new folder with
# its own wine prefix; at the end wine is stopped and $work removed.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
trap '"$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
