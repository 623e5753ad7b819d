# The two file cameras: cam0 loops a still picture drawn by ImageMagick (every frame is that picture),
# cam1 a moving test pattern at one frame a second, so that nothing new comes between two calls.
# (The program's cameras are named relative to the directory ctest runs the runner in.)
set -euo pipefail
convert -size 640x480 gradient:navy-orange -fill white -draw 'circle 320,240 320,120' \
  -fill red -draw 'rectangle 40,40 200,160' PNG24:pattern.png
ffmpeg -nostdin -loglevel error -y -loop 1 -i pattern.png -t 2 -r 30 -c:v ffv1 -pix_fmt bgr0 still.mkv
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=1 -t 4 -c:v ffv1 slow.mkv
convert pattern.png -resize '320x240!' scaled.png
