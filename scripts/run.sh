#!/usr/bin/env bash
# Installs what is missing, builds, and starts Corvella (demo mode on a fresh machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/corvella" "$@"
