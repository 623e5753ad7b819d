#!/usr/bin/env bash
# Rewrites docs/natives.md from the built program's native tables (build/ must be built).
set -euo pipefail
cd "$(dirname "$0")/.."
ninja -C build zelm_natives_doc >/dev/null
# The audio plugin would open the machine's sound device; the engine registers its natives only
# once it has started on a display.
ALSOFT_DRIVERS=null bash tests/display/with_display.sh build/zelm_natives_doc >docs/natives.md
echo "docs/natives.md: $(grep -c '^| `' docs/natives.md) natives"
