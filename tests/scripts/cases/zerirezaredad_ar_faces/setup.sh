# The frame: the upper left of OpenCV's messi5.jpg (Debian's opencv-doc), where the player's face is,
# at twice its size (640 x 480); and the face cascade where the detector looks for it, beside the
# program (Debian's opencv-data).
set -euo pipefail
mkdir -p in plugins/diruri
convert /usr/share/doc/opencv-doc/examples/data/messi5.jpg -crop 320x240+60+0 +repage -resize 640x480 in/face.png
cp /usr/share/opencv4/lbpcascades/lbpcascade_frontalface.xml plugins/diruri/
