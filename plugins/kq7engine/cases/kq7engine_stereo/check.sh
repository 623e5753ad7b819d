# Each half of the side-by-side picture holds the bar of three lines over the black background (its
# lit pixels counted by ImageMagick).
identify -format "%w %h\n" sbs.png
for half in 160x240+0+0 160x240+160+0; do
  n=$(convert sbs.png -crop "$half" +repage -fuzz 10% -fill black -opaque black -fill white +opaque black \
      -format "%[fx:round(mean*w*h)]" info:)
  if [ "$n" -gt 0 ]; then echo "bar in $half"; else echo "no bar in $half"; fi
done
# The output window asked for with NIL position and size: full screen, 1280 x 1024 (OGRE's line, in
# the file of OGRE's lines beside the machine's log).
grep -ho '_createRenderWindow "STEREO", 1280x1024 fullscreen' log/*.ogre.txt
