# The blob picture of OpenCV's examples (Debian's opencv-doc), 541 x 760.
set -euo pipefail
mkdir -p in
cp /usr/share/doc/opencv-doc/examples/data/detect_blob.png in/
