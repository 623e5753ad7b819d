# Reads back the blits: how many pixels each saved picture has of each colour where it matters, the
# scaled copy against ImageMagick's own scaling of the source's corner, and the grey blends.
set -uo pipefail
px() { convert "$1" -format "%[pixel:p{$2}]" info:; }
white() { convert "$1" -fill black +opaque white -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:; }
echo "corner: $(white out/corner.png) white pixels, $(px out/corner.png 90,90) at 90,90, $(px out/corner.png 89,89) at 89,89"
echo "opacity 0: $(white out/blend0.png) white pixels"
echo "blends: $(px out/blends.png 75,25) at half, $(px out/blends.png 25,75) at 1.5, $(white out/blends.png) white pixels"
echo "scaled: $(px out/scaled.png 0,0) at 0,0, $(px out/scaled.png 49,49) at 49,49, $(px out/scaled.png 50,50) at 50,50"
convert out/source.png -crop 10x10+0+0 +repage -filter Catrom -resize 50x50 ours_cubic.png
convert out/scaled.png -crop 50x50+0+0 +repage scaled_part.png
echo "scaled against a Catmull-Rom scaling: $(compare -metric AE -fuzz 15% ours_cubic.png scaled_part.png null: 2>&1) pixels beyond 15 %"
echo "source line kept: $(px out/source.png 5,5) $(px out/source.png 6,5)"
echo "grey: $(px out/grey.png 5,5) copied, $(px out/grey.png 25,25) blended, $(px out/grey.png 15,15) untouched"
