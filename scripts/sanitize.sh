#!/usr/bin/env bash
# Builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their own
# and runs the whole test suite there; any report of either ends the test it happens in as a failure.
#
#   scripts/sanitize.sh [ctest arguments...]     for example: scripts/sanitize.sh -R FrameCart
#
# CATALOG_SANITIZE_DIR names the build folder (default: build-sanitize beside the sources), CATALOG_SANITIZE_JOBS the
# number of parallel build and test jobs (default: 4). Nothing is suppressed here: what trips a check by design is
# marked where it lives (no_sanitize attributes in the code, a skip in the test that cannot run under the sanitizer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CATALOG_SANITIZE_DIR:-$root/build-sanitize}
jobs=${CATALOG_SANITIZE_JOBS:-4}

sanitizers="-fsanitize=address,undefined"
flags="$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATALOG_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j "$jobs"

# The programs' own memory is checked; the leak checker is off, since Qt, fontconfig and the graphics libraries keep
# caches for the life of the process that it would report at every exit.
export ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest -j "$jobs" --output-on-failure --timeout 900 "$@"
