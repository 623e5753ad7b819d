# The pictures against references drawn by ImageMagick (at most 0.5 % of the pixels off by more than
# 2 %), the half-opaque white as grey within 3 of 128, and the log lines of the refusals.
identify -format "%w %h\n" widgets.png
drawn() {
  convert -size 320x240 xc:black -fill red -draw "rectangle 10,20 73,83" -fill lime -draw "rectangle 74,20 137,83" \
    -fill blue -draw "rectangle 100,40 139,79" -fill "rgb(128,128,128)" -draw "rectangle 200,100 239,139" "$@"
}
# The buffer's pictures keep the frame's alpha channel, which only the colours are compared without.
matches() {
  convert "$1" -alpha off "opaque_$1"
  n=$(compare -metric AE -fuzz 2% "opaque_$1" "$2" null: 2>&1)
  if [ "$n" -le 384 ]; then echo "$1 as drawn"; else echo "$1 differs in $n pixels"; fi
}
drawn widgets_reference.png
drawn -fill red -draw "rectangle 250,20 289,59" shown_reference.png
matches widgets.png widgets_reference.png
matches hidden.png widgets_reference.png
matches shown.png shown_reference.png
grey=$(convert widgets.png -format "%[fx:round(255*p{220,120}.r)] %[fx:round(255*p{220,120}.g)] %[fx:round(255*p{220,120}.b)]" info:)
for c in $grey; do
  if [ "$c" -ge 125 ] && [ "$c" -le 131 ]; then echo "half grey"; else echo "half at $c"; fi
done
for line in 'KQ7BitmapWidgetCreateOnMaterial : panel already have a widget on it!' 'Material BaseWhite is Protected ' \
  'An error occurs while trying to load an URL to "http://127.0.0.1:9/page"on a widget: ' 'url is NULL ' \
  'Invalid texture ratio provided!' 'widget instance is NULL ' 'KQ7WidgetSetSize : 70000 x 10 is outside 0 to 16384 pixels a side' \
  'KQ7BitmapWidgetCreate : 70000 x 4 is outside 0 to 16384 pixels a side' \
  'KQ7BitmapWidgetCreateBackground : 4 x -5 is outside 0 to 16384 pixels a side' \
  'KQ7BitmapWidgetCreateOnMaterial : 64 x 16385 is outside 0 to 16384 pixels a side'; do
  echo "$(grep -hcF "$line" log/*.log) $line"
done
