#!/usr/bin/env bash
# Rewrites docs/natives.md from the built program's native tables and the native_arguments.txt side
# tables beside them (build/ must be built); a side table that disagrees with its package is
# reported and the page is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
ninja -C build zelm_natives_doc >/dev/null
# The audio plugin would open the machine's sound device; the engine registers its natives only
# once it has started on a display.
ALSOFT_DRIVERS=null bash tests/display/with_display.sh build/zelm_natives_doc "$PWD" >docs/natives.md.new ||
  { rm -f docs/natives.md.new; exit 1; }
mv docs/natives.md.new docs/natives.md
echo "docs/natives.md: $(grep -c '^| `' docs/natives.md) natives"
