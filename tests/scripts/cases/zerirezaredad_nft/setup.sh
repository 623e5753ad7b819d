set -euo pipefail
mkdir -p out
