#!/usr/bin/env bash
# Makes the .tar.gz and .deb packages, unpacks the .deb into a temporary
# root and runs the programs it installs on the bundled example.
#   deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/shell_support.sh"
command -v dpkg-deb >/dev/null || skip "no dpkg-deb"

(cd "$build" && cpack -G "TGZ;DEB" -B "$work/packages" >/dev/null)
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)
# The archive says what it runs on, and holds the licence under its name.
case $(basename "$tgz") in
  mkbin-*-linux-*.tar.gz) ;;
  *) echo "the archive's name has no architecture: $(basename "$tgz")"; exit 1 ;;
esac
tar tzf "$tgz" >"$work/archive.txt"
grep -q '/share/doc/mkbin/copyright$' "$work/archive.txt" || { echo "no licence in the archive"; exit 1; }

info=$(dpkg-deb --info "$deb")
# Multi-Arch: foreign, since a build for any architecture can run the
# programs of the build host.
for field in "Package: mkbin" "Version: " "Description: load files" "Section: devel" "Maintainer: " \
             "Multi-Arch: foreign"; do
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
for file in share/man/man1/mkbin.1.gz share/man/man1/mkarr.1.gz share/doc/mkbin/copyright share/doc/mkbin/NEWS.gz; do
  [ -f "$work/root/usr/$file" ] || { echo "not in the .deb: /usr/$file"; exit 1; }
done
# The examples the packaged README links to are in the package too, and
# the make rules with the header's writer where a Makefile includes them.
for link in $(grep -o '](examples/[^)]*)' "$work/root/usr/share/doc/mkbin/README.md" | sed 's/^](//; s/)$//'); do
  [ -e "$work/root/usr/share/doc/mkbin/$link" ] || { echo "the packaged README links to $link, not in the .deb"; exit 1; }
done
[ -f "$work/root/usr/share/doc/mkbin/examples/consumer/CMakeLists.txt" ] || { echo "no examples in the .deb"; exit 1; }
for file in mkbin.mk mkbin_header.cmake; do
  [ -f "$work/root/usr/share/mkbin/$file" ] || { echo "not in the .deb: /usr/share/mkbin/$file"; exit 1; }
done
for program in mkbin mkarr; do
  if command -v readelf >/dev/null && readelf -S "$work/root/usr/bin/$program" | grep -q '\.symtab'; then
    echo "not stripped in the .deb: $program"; exit 1
  fi
done
# What a distribution would check, every tag down to the pedantic ones,
# with a contact that has an address (the packager's to give).
if command -v lintian >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/contact" -D CPACK_PACKAGE_CONTACT="Jane Doe <jane@example.org>" >/dev/null)
  findings=$(lintian -I --pedantic --tag-display-limit 0 "$work"/contact/*.deb 2>&1 |
             grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || { echo "lintian -I --pedantic:"; echo "$findings"; exit 1; }
  echo "lintian -I --pedantic: nothing to say"
  # Without a contact of its own, configuring says how to give one.
  cmake -S "$source" -B "$work/configured" -DMKBIN_TESTS=OFF -DMKBIN_EXAMPLE=OFF -DMKBIN_ANALYZE=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  grep -q 'set -DMKBIN_PACKAGE_CONTACT="Name <address>"' "$work/configure.log" ||
    { echo "configuring does not say how to set the contact"; cat "$work/configure.log"; exit 1; }
else
  echo "no lintian: its check left out"
fi
echo "deb: $(basename "$deb") installs working programs"
