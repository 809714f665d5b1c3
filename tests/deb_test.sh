#!/usr/bin/env bash
# Makes the .tar.gz and .deb packages, unpacks the .deb into a temporary
# root and runs the programs it installs on the bundled example.
#   deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G "TGZ;DEB" -B "$work/packages" >/dev/null)
deb=$(ls "$work"/packages/*.deb)
ls "$work"/packages/*.tar.gz >/dev/null

info=$(dpkg-deb --info "$deb")
for field in "Package: mkbin" "Version: " "Description: load files" "Section: devel" "Maintainer: "; do
  grep -q "$field" <<<"$info" || { echo "missing in the .deb: $field"; echo "$info"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
# Programs linked with shared libraries must say which; static ones need none.
if od -An -c -N 4096 "$work/root/usr/bin/mkbin" | tr -d ' \n' | grep -q 'ld-linux'; then
  grep -q "Depends: " <<<"$info" || { echo "missing in the .deb: Depends"; echo "$info"; exit 1; }
fi
cp "$source/examples/prog.TLD" "$work/"
cd "$work"
"$work/root/usr/bin/mkbin" prog
"$work/root/usr/bin/mkarr" prog
grep -q '0x48,0x65,0x6c,0x6c,0x6f,0x21,0x00,0x00,' prog.ARR || { cat prog.ARR; exit 1; }
[ -f "$work/root/usr/share/man/man1/mkbin.1" ] || { echo "no man page in the .deb"; exit 1; }
[ -f "$work/root/usr/share/doc/mkbin/copyright" ] || { echo "no copyright in the .deb"; exit 1; }
echo "deb: $(basename "$deb") installs working programs"
