# The hostile files: the generator of the decoders' tests writes them into in/.
set -euo pipefail
/usr/bin/python3 "$(dirname "$0")/../../../../plugins/support/testing/hostile_files.py" in
