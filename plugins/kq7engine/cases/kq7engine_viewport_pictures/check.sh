# The picture at 1000 x 700 against the single render of the same view at that size: at most 1 %
# of its 700,000 pixels (7,000) may differ by more than 3 % (the balls' edges, resampled from the
# tiles). The pictures at the viewport's size: the overlay flag adds the yellow badge (40 x 40 at
# 10, 10) and changes nothing else.
pngcheck -q big.png && echo "pngcheck ok"
identify -format "%f %w %h\n" big.png single.png plain.png overlaid.png
differ="$(compare -metric AE -fuzz 3% big.png single.png null: 2>&1 || true)"
if [ "${differ%%.*}" -le 7000 ] 2>/dev/null; then echo "big.png matches single.png"; else echo "big.png: $differ pixels differ"; fi
pixel() { convert "$1" -format "$1 %[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]\n" info:; }
pixel plain.png 30 30
pixel overlaid.png 30 30
for f in plain overlaid; do convert "$f.png" -fill black -draw 'rectangle 10,10 49,49' "${f}_around.png"; done
echo "around the badge $(compare -metric AE plain_around.png overlaid_around.png null: 2>&1 || true) pixels differ"
