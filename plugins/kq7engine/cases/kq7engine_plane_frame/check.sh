# The frame against the rectangle the plane's size predicts. Unlit, the plane is drawn black and
# opaque over a clear colour of alpha 0, so the alpha channel is the plane's mask; at most 0.5 % of
# the 19200 pixels (96) may differ.
identify -format '%wx%h\n' plane.png
convert plane.png -alpha extract -depth 8 plane-mask.png
convert -size 160x120 xc:black -fill white -draw 'rectangle 40,30 119,89' -depth 8 reference.png
differing=$(compare -metric AE -fuzz 2% plane-mask.png reference.png null: 2>&1 || true)
echo "$differing" >differing.txt
[ "${differing%%.*}" -le 96 ] && echo "within 0.5 %"
