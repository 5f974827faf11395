#!/usr/bin/env bash
# Entry script: "./project.sh run" starts the demo, "./project.sh test" builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${CATALOG_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

build_all() {
    "$root/scripts/setup.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
}

case "${1:-}" in
run)
    build_all
    exec "$root/scripts/run-demo.sh" "$build"
    ;;
test)
    build_all
    cd "$build"
    ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
bench)
    build_all
    for b in "$build"/bench/*_bench; do "$b"; done
    ;;
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
