# The floor run as the file camera: a seeded noise texture of 2048 x 2048 (smooth blobs), laid on the
# floor z = 0 (4 x 4 units) and seen by a 640 x 480 camera (fx = fy = 500) 1.5 units above it,
# looking down at 40 degrees and moving 1 unit sideways and 1 forward over 150 frames. ffmpeg's
# perspective filter puts the texture's corners where the camera sees them, per frame, on a
# 2048 x 2048 canvas that is then scaled to the camera's size. The texture's black rim is what the
# filter repeats beyond the floor.
set -euo pipefail
convert -seed 7 -size 128x128 xc: +noise Random -colorspace gray -filter Catrom -resize 2048x2048 -shave 2x2 -bordercolor black -border 2 PNG8:floor.png
s=0.6427876097 c=0.7660444431
# The pixel of the floor point (X, Y) in frame n, on the canvas: u scaled by 3.2, v by 2048/480.
proj_u() { echo "(320+500*(($1)+0.5-n/149)/($c*(($2)+2.2-n/149)+1.5*$s))*3.2"; }
proj_v() { echo "(240+500*(-$s*(($2)+2.2-n/149)+1.5*$c)/($c*(($2)+2.2-n/149)+1.5*$s))*2048/480"; }
corners=""
i=0
for xy in "-2 2" "2 2" "-2 -2" "2 -2"; do
  set -- $xy
  corners="$corners:x$i='$(proj_u "$1" "$2" | sed 's/n/in/g')':y$i='$(proj_v "$1" "$2" | sed 's/n/in/g')'"
  i=$((i + 1))
done
ffmpeg -nostdin -loglevel error -y -loop 1 -i floor.png -frames:v 150 -r 30 \
  -vf "format=gray,perspective=sense=destination:eval=frame${corners},scale=640:480:flags=area,format=bgr0" \
  -c:v ffv1 floor.mkv
