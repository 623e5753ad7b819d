# Both widgets show their buffers' pixels exactly, over black.
identify -format "%w %h\n" buffers.png
convert -size 160x60 xc:black -fill red -draw "rectangle 10,10 25,25" -fill lime -draw "rectangle 26,10 42,25" \
  -fill blue -draw "rectangle 60,10 75,25" -fill white -draw "rectangle 76,10 92,25" reference.png
convert buffers.png -alpha off opaque.png
echo "pixels off: $(compare -metric AE -fuzz 2% opaque.png reference.png null: 2>&1)"
echo "$(grep -hcF 'KQ7BitmapWidgetBlitBuffer : invalid ObjBuff' log/*.log) invalid ObjBuff lines"
