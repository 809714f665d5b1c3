#!/usr/bin/env bash
# mkhdr's depfiles as GNU make and Ninja read them: for each file name that
# a reader can take, the index is made once, is then up to date, and is made
# again when that file changes; a name that it can't take is refused with a
# message naming the file, and nothing is written.
#   depfile_test.sh READER MKHDR
# READER is make or ninja.
set -euo pipefail
reader=$1 mkhdr=$2
. "$(dirname "$0")/shell_support.sh"
cd "$work"
command -v "$reader" >/dev/null || skip "no $reader"

tab=$(printf '\t')
if [ "$reader" = make ]; then
  taken=('co:lon' 'pipe|x' 'sp ace' 'dol$' 'ha#sh' 'pc%' "a'b" 'q"b' 'amp&' 'st*r' 'qu?' 'br[a]' 'lt<' 'gt>'
         'bq`' "tab${tab}x" 'back\slash' 'ü')
  refused=('semi;:;' 'eq=:=' 'end\:ends in a backslash' 'paren(x):as a member of an archive'
           'back\ space:a backslash before')
else
  taken=('co:lon' 'sp ace' 'dol$' 'ha#sh' 'pc%' 'paren(x)' 'br[a]' 'eq=' 'back\slash' 'ü')
  refused=("a'b:'" 'q"b:"' 'amp&:&' 'st*r:*' 'qu?:?' 'semi;:;' 'pipe|x:|' 'lt<:<' 'gt>:>' 'bq`:`'
           "tab${tab}x:$tab" 'end\:ends in a backslash' 'back\#hash:a backslash before')
fi

# The build of one index of the folder d, by the reader, whose log says
# whether mkhdr ran.
if [ "$reader" = make ]; then
  cat >Makefile <<EOF
out.h out.c: index.d ;
index.d:
	@echo made >>runs
	"$mkhdr" --folder --make-depfile \$@ -- x d out.h out.c
-include index.d
EOF
else
  cat >build.ninja <<EOF
rule index
  command = echo made >>runs && "$mkhdr" --folder --depfile index.d -- x d out.h out.c
  depfile = index.d
  deps = gcc
build out.h out.c: index
EOF
fi
build() {
  if [ "$reader" = make ]; then make -s >build.log 2>&1; else ninja >build.log 2>&1; fi ||
    { head -c 4000 build.log; fail "$reader: the build of the index of '$1' failed"; }
}
runs() { if [ -f runs ]; then wc -l <runs; else echo 0; fi; }

for name in "${taken[@]}"; do
  rm -rf d runs index.d out.h out.c .ninja_deps .ninja_log
  mkdir d
  printf one >"d/$name"
  build "$name"
  [ "$(runs)" -eq 1 ] || fail "$reader: the index of '$name' was not made once"
  build "$name"
  [ "$(runs)" -eq 1 ] || fail "$reader: the index of '$name' is never up to date"
  sleep 1
  printf two >"d/$name"
  build "$name"
  [ "$(runs)" -eq 2 ] || fail "$reader: a change of '$name' does not make the index again"
done

for case in "${refused[@]}"; do
  name=${case%%:*} said=${case#*:}
  rm -rf d out.h out.c index.d
  mkdir d
  printf one >"d/$name"
  if [ "$reader" = make ]; then option=--make-depfile; else option=--depfile; fi
  expect_failure "can't be named in the depfile" "$mkhdr" --folder $option index.d -- x d out.h out.c
  holds -F -- "$said" "$work/said" || { cat "$work/said"; fail "$reader: the refusal of '$name' does not say why"; }
  holds -F -- "d/$name" "$work/said" || { cat "$work/said"; fail "$reader: the refusal does not name '$name'"; }
  [ ! -e out.h ] && [ ! -e out.c ] && [ ! -e index.d ] || fail "$reader: '$name' was refused, but files were written"
done
echo "depfile: $reader takes ${#taken[@]} odd names and refuses ${#refused[@]}, each with its reason"
