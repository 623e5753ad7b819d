# The pictures the case wrote, read with ImageMagick: a face of the box fills the whole view, so each
# channel's minimum and maximum over the picture lie within 3 of that face's colour; the dome and the
# plane cover the top rows, which differ from the quarter-grey clear colour; the fog halfway between
# its start and end mixes red and white evenly (within 4 per channel).
range() { convert "$1.png" -alpha off -format '%[fx:round(255*minima.r)] %[fx:round(255*minima.g)] %[fx:round(255*minima.b)] %[fx:round(255*maxima.r)] %[fx:round(255*maxima.g)] %[fx:round(255*maxima.b)]' info:; }
near() { [ $(( $1 - $2 )) -le "$3" ] && [ $(( $2 - $1 )) -le "$3" ]; }
solid() {
  local name="$1" r="$2" g="$3" b="$4" tolerance="$5"
  read -r r0 g0 b0 r1 g1 b1 <<<"$(range "$name")"
  if near "$r0" "$r" "$tolerance" && near "$r1" "$r" "$tolerance" && near "$g0" "$g" "$tolerance" &&
     near "$g1" "$g" "$tolerance" && near "$b0" "$b" "$tolerance" && near "$b1" "$b" "$tolerance"; then
    echo "$name ok"
  else
    echo "$name: channels from $r0 $g0 $b0 to $r1 $g1 $b1"
  fi
}
solid north 255 0 0 3
solid south 0 255 0 3
solid east 255 255 0 3
solid west 0 0 255 3
solid up 0 255 255 3
solid down 255 0 255 3
for name in dome plane; do
  size="$(identify -format '%w %h' "$name.png")"
  convert "$name.png" -alpha off -crop 64x4+0+0 +repage "top_$name.png"
  same="$(compare -metric AE -fuzz 1% "top_$name.png" -size 64x4 'xc:rgb(64,64,64)' null: 2>&1 || true)"
  if [ "$size" = "64 64" ] && [ "${same%%.*}" = 256 ]; then echo "$name covers the top"; else echo "$name: size $size, $same top pixels differ from the clear colour"; fi
done
solid fog 255 128 128 4
