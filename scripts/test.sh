#!/usr/bin/env bash
# Builds everything and runs every test: the build with warnings as errors, the
# format check, a short run of each fuzz target (so that they keep building),
# then the whole suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (KVX_SANITIZED=0 leaves that second build out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

scripts/check-format.sh

# The fuzz targets build on their own with clang; a few thousand inputs each show
# that they still build and run, the long runs are for a developer's machine.
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja
cmake --build build-fuzz
build-fuzz/expression_fuzzer -runs=20000 -max_len=512
build-fuzz/definitions_fuzzer -runs=20000 -max_len=8192
build-fuzz/symbols_fuzzer -runs=20000 -max_len=4096

if [ "${KVX_SANITIZED:-1}" != 0 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKVX_SANITIZE=ON -DKVX_BUILD_BENCHMARKS=OFF
    cmake --build build-sanitize
    # tests/lsan.supp names the leaks of system libraries that are not ours.
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
fi
