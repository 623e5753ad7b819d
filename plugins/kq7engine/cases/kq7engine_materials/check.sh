# Each picture the case wrote against its reference, drawn here by ImageMagick on the quarter-grey
# background (the unit square covers pixels 16 to 47 each way, the textured square all 64): sizes
# first, then the pixels whose channels differ by more than 2 %, at most LIMIT of them (a rasterised
# wireframe may place its lines a pixel aside; the others allow 0.5 %). The pictures' alpha is the
# frame's, which the window does not show.
bg='rgb(64,64,64)'
draw() { convert -size 64x64 "xc:$2" "${@:3}" "ref_$1.png"; }
square() { draw "$1" "$bg" -fill "$2" -draw 'rectangle 16,16,47,47'; }
square unlit 'rgb(255,0,0)'
square added 'rgb(192,192,192)'
square depth 'rgb(0,255,0)'
square depth_on 'rgb(255,0,0)'
square unculled 'rgb(255,0,0)'
draw culled "$bg"
# The rasteriser puts the left edge a pixel left of the square and the bottom edge a pixel below it.
draw wireframe "$bg" +antialias -fill none -stroke 'rgb(255,0,0)' -draw 'rectangle 15,16,47,48' -draw 'line 16,16 47,47'
draw checker 'rgb(0,0,255)' -fill 'rgb(255,0,0)' -draw 'rectangle 0,0,31,31' -draw 'rectangle 32,32,63,63'
draw scrolled 'rgb(255,0,0)' -fill 'rgb(0,0,255)' -draw 'rectangle 0,0,31,31' -draw 'rectangle 32,32,63,63'
draw alpha 'rgb(0,0,255)' -fill 'rgb(255,0,0)' -draw 'rectangle 32,32,63,63' -fill "$bg" -draw 'rectangle 0,0,31,63'
for name in unlit added depth depth_on culled unculled wireframe checker scrolled alpha; do
  limit=20
  [ "$name" = wireframe ] && limit=48
  convert "$name.png" -alpha off "flat_$name.png"
  size="$(identify -format '%w %h' "flat_$name.png")"
  differ="$(compare -metric AE -fuzz 2% "flat_$name.png" "ref_$name.png" null: 2>&1 || true)"
  if [ "$size" = "64 64" ] && [ "${differ%%.*}" -le "$limit" ] 2>/dev/null; then
    echo "$name ok"
  else
    echo "$name: size $size, $differ pixels differ"
  fi
done
