#!/usr/bin/env bash
# Installs what is missing, builds, and starts Corvella (demo mode on a fresh machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# The demo book a fresh machine opens: the program copies it into an empty demo database.
demo_default="${XDG_DATA_HOME:-$HOME/.local/share}/Corvella/bookkeeping_demo_default.db"
if [[ ! -f "$demo_default" ]]; then
  "$root/build/corvella_demo_book" "$demo_default"
fi
exec "$root/build/corvella" "$@"
