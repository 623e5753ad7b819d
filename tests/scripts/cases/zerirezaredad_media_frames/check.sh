# The picture copied after the seek to 2 s against FFmpeg's picture at 2 s of the same file, at the
# bitmap's size: the root mean square error (normalised) stays small.
set -euo pipefail
ffmpeg -hide_banner -loglevel error -ss 2 -i video.mkv -frames:v 1 -s 320x240 -pix_fmt bgr24 -f rawvideo out/ref.bgr
rmse=$(compare -metric RMSE -size 320x240 -depth 8 bgr:out/ref.bgr out/t2000.bmp null: 2>&1 | sed -E 's/.*\((.*)\)/\1/')
/usr/bin/python3 -c "import sys; print('picture at 2 s', 'matches' if float(sys.argv[1]) < 0.03 else sys.argv[1])" "$rmse"
