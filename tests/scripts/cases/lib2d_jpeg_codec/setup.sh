# The picture the codec compresses: ImageMagick's blurred plasma at 640 × 480, as BMP for the
# script and as PPM for cjpeg.
set -euo pipefail
mkdir -p in out
convert -size 640x480 -seed 1 plasma:fractal -blur 0x2 -depth 8 in/plasma.ppm
convert in/plasma.ppm -type TrueColor BMP3:in/plasma.bmp
convert in/plasma.ppm -colorspace Gray -depth 8 in/grey.pgm
cjpeg -grayscale in/plasma.ppm >in/grey.jpg
