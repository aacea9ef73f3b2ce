#!/usr/bin/env bash
# Builds the page (preset web) and serves it on this machine only: open
# http://127.0.0.1:8000/ in a browser on the same machine. 127.0.0.1 counts as a secure
# context, which Web MIDI needs. Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target tonquill_web tonquill_web_offline tonquill_web_one_file
echo "Serving build/web/site at http://127.0.0.1:8000/ (the page as one file: tonquill-tool.html)"
exec python3 -m http.server --bind 127.0.0.1 8000 --directory build/web/site
