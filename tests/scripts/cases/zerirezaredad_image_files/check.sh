# Reads back what the script wrote: the circle's pixels in PNG (colour and grey), the files pngcheck,
# identify and djpeg accept, the replaced and the kept files, the JPEG strings stored as files, the
# loaded grey picture, and the alpha layer of the alpha bitmap's PNG against the layer saved alone.
set -uo pipefail
px() { convert "$1" -format "%[pixel:p{$2}]" info:; }
echo "circle centre $(px out/circle.png 32,24), rim $(px out/circle.png 48,24), outside $(px out/circle.png 2,2)"
echo "circle8 centre $(px out/circle8.png 32,24), rim $(px out/circle8.png 48,24)"
pngcheck -q out/circle.png out/circle8.png out/loaded.png out/alpha.png && echo "pngcheck: fine"
identify -format '%f %m %wx%h %z-bit %[colorspace] %[channels]\n' out/circle.png out/circle8.png out/circle.bmp out/circle.jpg out/loaded.png out/alpha.png
echo "circle.jpg centre $(convert out/circle.jpg -fx 'g>0.9 && r<0.1 && b<0.1 ? 1 : 0' -format '%[fx:p{32,24}.r]' info:)"
djpeg out/circle.jpg >/dev/null && echo "djpeg reads circle.jpg"
for q in 90 1; do
  djpeg -pnm out/string$q.jpg >string$q.ppm && echo "djpeg reads string$q.jpg: $(identify -format '%wx%h' string$q.ppm)"
done
psnr() { compare -metric PSNR "$1" out/circle.png null: 2>&1 | cut -d. -f1; }
p90=$(psnr out/string90.jpg) p1=$(psnr out/string1.jpg)
echo "quality 90 at 20 dB PSNR or more: $([ "$p90" -ge 20 ] && echo yes || echo "no ($p90)"), quality 1 further: $([ "$p1" -lt "$p90" ] && echo yes || echo no)"
echo "keep.png replaced: $(identify -format '%m %wx%h' out/keep.png)"
echo "keep.xyz kept: $(cat out/keep.xyz)"
echo "loaded against grey.png: $(compare -metric AE in/grey.png out/loaded.png null: 2>&1) pixels differ"
convert out/alpha.png -alpha extract extracted.png
echo "alpha layer: $(compare -metric AE extracted.png out/layer.png null: 2>&1) pixels differ; colour under alpha 200 $(px out/alpha.png 5,5)"
# 51 over 255 through alpha 200 at one half: 255 - 0.5 x 200/255 x 204 = 175.
echo "alpha blend at one half: $(px out/alpha_blend.png 5,5) under alpha 200, $(px out/alpha_blend.png 15,5) under alpha 0"
echo "left in out: $(ls -A out | tr '\n' ' ')"
