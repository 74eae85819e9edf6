#!/usr/bin/env bash
# Makes the fresh Wine prefix the Wine tests share, with the virtual desktop as its desktop.
# Usage: wine_prefix_setup.sh PREFIX_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
wine_tools_find
start=$SECONDS
wine_prefix_create "$1"
log "prefix ready in $((SECONDS - start)) s"
