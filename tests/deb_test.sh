#!/usr/bin/env bash
# The .tar.gz and .deb packages, made once by the case "make" into
# PACKAGES, then each behaviour as a case of its own: the archive's name and
# licence, the .deb's fields, the programs it installs run on the bundled
# example, what else it holds, what lintian says of it, and how
# configuring asks for a contact.
#   deb_test.sh CASE BUILD_DIR SOURCE_DIR PACKAGES [BUILD_TYPE]
set -euo pipefail
case=$1 build=$2 source=$3 packages=$4 build_type=${5:-}
. "$(dirname "$0")/shell_support.sh"
command -v dpkg-deb >/dev/null || skip "no dpkg-deb"

if [ "$case" = make ]; then
  rm -rf "$packages"
  (cd "$build" && cpack -G "TGZ;DEB" -B "$packages" >/dev/null)
  echo "deb: packages made"
  exit 0
fi
deb=$(ls "$packages"/*.deb) || fail "no .deb: the case make did not run"
tgz=$(ls "$packages"/*.tar.gz)
info=$(dpkg-deb --info "$deb")
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr

# The archive says what it runs on, and holds the licence under its name.
case_archive() {
  case $(basename "$tgz") in
    mkbin-*-linux-*.tar.gz) ;;
    *) fail "the archive's name has no architecture: $(basename "$tgz")" ;;
  esac
  tar tzf "$tgz" >"$work/archive.txt"
  grep -q '/share/doc/mkbin/copyright$' "$work/archive.txt" || fail "no licence in the archive"
}

# Multi-Arch: foreign, since a build for any architecture can run the
# programs of the build host. Programs linked with shared libraries must
# say which; static ones need none.
case_fields() {
  local field
  for field in "Package: mkbin" "Version: " "Description: load files" "Section: devel" "Maintainer: " \
               "Multi-Arch: foreign"; do
    grep -q "$field" <<<"$info" || { echo "$info"; fail "missing in the .deb: $field"; }
  done
  if od -An -c -N 4096 "$root/bin/mkbin" | tr -d ' \n' | holds 'ld-linux'; then
    grep -q "Depends: " <<<"$info" || { echo "$info"; fail "missing in the .deb: Depends"; }
  fi
}

case_programs() {
  mkdir "$work/run" && cd "$work/run"
  cp "$source/examples/prog.TLD" .
  "$root/bin/mkbin" prog
  "$root/bin/mkarr" prog
  grep -q '0x48,0x65,0x6c,0x6c,0x6f,0x21,0x00,0x00,' prog.ARR || { cat prog.ARR; fail "unexpected prog.ARR"; }
  "$root/bin/mkhdr" prog prog.BIN prog.h prog.c
  head -n 1 prog.h | holds 'Made by mkhdr from prog.BIN' || { cat prog.h; fail "unexpected prog.h"; }
  local program
  for program in mkbin mkarr mkhdr; do
    if command -v readelf >/dev/null && readelf -S "$root/bin/$program" | holds '\.symtab'; then
      fail "not stripped in the .deb: $program"
    fi
  done
}

# The examples the packaged README links to are in the package too, and
# the make rules where a Makefile includes them, and the shipped headers.
case_contents() {
  local file link
  for file in share/man/man1/mkbin.1.gz share/man/man1/mkarr.1.gz share/man/man1/mkhdr.1.gz \
              share/doc/mkbin/copyright share/doc/mkbin/NEWS.gz share/mkbin/mkbin.mk \
              include/mkbin/declare-array.h include/mkbin/define-array.h share/pkgconfig/mkbin.pc \
              share/doc/mkbin/examples/consumer/CMakeLists.txt; do
    [ -f "$root/$file" ] || fail "not in the .deb: /usr/$file"
  done
  # Installed under /usr, the include folder is the system's, which
  # pkg-config leaves out of the flags.
  if command -v pkg-config >/dev/null; then
    [ -z "$(PKG_CONFIG_PATH=$root/share/pkgconfig pkg-config --cflags mkbin)" ] ||
      fail "pkg-config --cflags mkbin names the system's include folder: $(PKG_CONFIG_PATH=$root/share/pkgconfig pkg-config --cflags mkbin)"
  fi
  for link in $(grep -o '](examples/[^)]*)' "$root/share/doc/mkbin/README.md" | sed 's/^](//; s/)$//'); do
    [ -e "$root/share/doc/mkbin/$link" ] || fail "the packaged README links to $link, not in the .deb"
  done
}

# What a distribution would check, every tag down to the pedantic ones,
# with a contact that has an address (the packager's to give).
case_lintian() {
  command -v lintian >/dev/null || { echo "no lintian: its check left out"; return 0; }
  if [ "$build_type" = Debug ]; then
    echo "skipped: a Debug build is not fortified (_FORTIFY_SOURCE needs the optimiser), which lintian reports"
    return 0
  fi
  (cd "$build" && cpack -G DEB -B "$work/contact" -D CPACK_PACKAGE_CONTACT="Jane Doe <jane@example.org>" >/dev/null)
  local findings
  findings=$(lintian -I --pedantic --tag-display-limit 0 "$work"/contact/*.deb 2>&1 |
             grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || { echo "$findings"; fail "lintian -I --pedantic has findings"; }
  # With the default contact, which has no address, the contact alone is
  # reported: the changelog stays well formed.
  (cd "$build" && cpack -G DEB -B "$work/default" -D CPACK_PACKAGE_CONTACT="mkbin developers" >/dev/null)
  findings=$(lintian -I --pedantic --tag-display-limit 0 "$work"/default/*.deb 2>&1 |
             grep -v 'running with root privileges' | grep -v 'malformed-contact' || true)
  [ -z "$findings" ] || { echo "$findings"; fail "lintian reports more than the default contact"; }
}

# Without a contact of its own, configuring says how to give one.
case_contact() {
  cmake -S "$source" -B "$work/configured" -DMKBIN_TESTS=OFF -DMKBIN_EXAMPLE=OFF -DMKBIN_ANALYZE=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "does not configure"; }
  grep -q 'set -DMKBIN_PACKAGE_CONTACT="Name <address>"' "$work/configure.log" ||
    { cat "$work/configure.log"; fail "configuring does not say how to set the contact"; }
}

declare -F "case_$case" >/dev/null || fail "no case $case"
"case_$case"
echo "deb: $case"
