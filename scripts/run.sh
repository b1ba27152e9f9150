#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QUORVEL_BUILD_DIR:-$root/build}
# Chromium refuses its sandbox as root; an ordinary user keeps it.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/bin/quorvel"
