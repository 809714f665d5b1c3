#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# BUILD_DIR and runs them, the shipping checks left out (they build and
# package with the host's tools and prove nothing more there).
#   sanitizer_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DMKBIN_DEEP_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
cmake --build "$build_dir" --parallel >/dev/null
ctest --test-dir "$build_dir" --no-tests=error --parallel 4 -LE shipping --output-on-failure |
  tail -n 20
