#!/usr/bin/env bash
# Test of shot.sh compare: a table of pictures against a 100x100 reference, with the answer and the
# line each must give; then ZELM_UPDATE_FRAMES=1 rewriting a reference.
# Usage: shot_test.sh WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
unset ZELM_UPDATE_FRAMES
rm -rf "$work"
mkdir -p "$work"
cd "$work"
convert -size 100x100 xc:'#FF0000' reference.png
convert reference.png -fill blue -draw 'point 5,5' one-pixel.png
convert reference.png -fill blue -draw 'rectangle 0,0 3,4' twenty-pixels.png
convert -size 100x100 xc:'#F50000' darker.png
convert -size 101x100 xc:'#FF0000' wider.png
convert -size 1280x1024 xc:'#FF0000' big-reference.png
convert -size 1280x1024 xc:'#00FF00' big.png
echo 'not a picture' >text.png

# picture | reference | fuzz and share ("" for the defaults) | status | line
rows=(
  "reference.png|reference.png||0|"
  "one-pixel.png|reference.png||0|"
  "twenty-pixels.png|reference.png||1|reference.png: 20 of 10000 pixels differ (0.200 %, above 0.1 %); difference in diff.png"
  "twenty-pixels.png|reference.png|2 0.5|0|"
  "darker.png|reference.png||1|reference.png: 10000 of 10000 pixels differ (100.000 %, above 0.1 %); difference in diff.png"
  "darker.png|reference.png|5|0|"
  "wider.png|reference.png||1|reference.png: size 101x100, expected 100x100"
  "big.png|big-reference.png||1|big-reference.png: 1310720 of 1310720 pixels differ (100.000 %, above 0.1 %); difference in diff.png"
  "missing.png|reference.png||1|reference.png: no picture was taken"
  "reference.png|missing.png||1|missing.png: no reference (ZELM_UPDATE_FRAMES=1 writes it)"
  "text.png|reference.png||1|reference.png: the picture is not an image"
)
failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r picture reference tolerance want_status want_line <<<"$row"
  read -r -a limits <<<"$tolerance"
  status=0
  line="$(bash "$here/shot.sh" compare "$picture" "$reference" diff.png "${limits[@]}")" || status=$?
  if [ "$status" != "$want_status" ] || [ "$line" != "$want_line" ]; then
    echo "FAIL: $picture against $reference ($tolerance): status $status, said: $line"
    failed=1
  fi
done
# A failed comparison keeps its difference image.
bash "$here/shot.sh" compare darker.png reference.png kept.png >/dev/null || true
[ "$(identify -format '%wx%h' kept.png 2>/dev/null)" = 100x100 ] || { echo "FAIL: no difference image"; failed=1; }

cp reference.png old.png
ZELM_UPDATE_FRAMES=1 bash "$here/shot.sh" compare darker.png old.png diff.png >/dev/null
bash "$here/shot.sh" compare darker.png old.png diff.png 0 0 ||
  { echo "FAIL: ZELM_UPDATE_FRAMES=1 did not rewrite the reference"; failed=1; }
[ "$failed" -eq 0 ] && echo ok
