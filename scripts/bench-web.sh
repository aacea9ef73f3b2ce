#!/usr/bin/env bash
# The web app's figures (bench/README.md, "The page"): builds the page (preset web) and, if it is
# missing, the default preset's tonquill, then runs bench/web_figures.mjs (about 5 minutes).
#   bash scripts/bench-web.sh         (STARTS=5 UPLOADS=3 CPU_SECONDS=3 by default)
set -euo pipefail
cd "$(dirname "$0")/.." && cmake --preset web >/dev/null && cmake --build --preset web -j 6 >/dev/null && { [ -x build/default/cli/tonquill ] || { cmake --preset default >/dev/null && cmake --build --preset default -j 6 --target tonquill >/dev/null; }; } && cd web && node ../bench/web_figures.mjs ../build/web/site
