# The snapshot is a sound PNG of the still picture itself; the scaled blit matches ImageMagick's
# scaling of it closely; the refused snapshot left no file, and no temporary is left anywhere.
set -uo pipefail
pngcheck -q snap.png >/dev/null && echo "snap.png passes pngcheck"
echo "snap.png: $(compare -metric AE snap.png pattern.png null: 2>&1) pixels differ"
rmse=$(compare -metric RMSE small.bmp scaled.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
/usr/bin/python3 -c "import sys; print('small.bmp close to the scaled picture:', float(sys.argv[1]) < 0.02)" "$rmse"
[ -e snap.xyz ] && echo "snap.xyz exists" || echo "no snap.xyz"
[ -e late.png ] && echo "late.png exists" || echo "no late.png"
ls -A | grep -v -x -e pattern.png -e scaled.png -e still.mkv -e slow.mkv -e snap.png -e small.bmp \
  -e zelmvm -e vbq.ini -e locked -e tree -e log -e '.*\.log' -e '.*\.txt' -e '.*\.ini' || true
