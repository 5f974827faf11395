#!/usr/bin/env bash
# Starts the exchange server on the demo catalog and the client on a prepared data folder.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${CATALOG_DEMO_DIR:-$root/demo}
port=8765
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$(mktemp -d)
fi

if [ ! -f "$demo/cpcatalog.zip" ]; then
    "$build/bin/make-demo-catalog" --out "$demo"
fi
"$build/bin/exchange-server" --port "$port" --data "$demo" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

client="$demo/run"
if [ ! -d "$client" ]; then
    mkdir -p "$client"
    cp -r "$demo/client/." "$client/"
fi
cp "$build/bin/catalog" "$client/catalog"
# The swap program the client hands a waiting "sqlite3.new" to.
cp "$build/bin/libfreshen" "$client/libfreshen"
# The report templates beside the program.
mkdir -p "$client/reports"
cp -r "$build/bin/reports/." "$client/reports/"
# The sample plug-in: its menu item under "Сервис" opens its window.
mkdir -p "$client/plugins"
cp "$build/plugins/sample.velp8" "$client/plugins/"
# The interface languages offered besides Russian.
mkdir -p "$client/languages"
cp "$root/languages/"*.po "$client/languages/"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-demo: no display found, starting the client under Xvfb (xvfb-run)"
    xvfb-run -a -s "-screen 0 1280x900x24" "$client/catalog"
else
    "$client/catalog"
fi
