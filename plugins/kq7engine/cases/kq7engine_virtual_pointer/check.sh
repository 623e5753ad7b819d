# The widget's red bitmap covers the quad, 80 pixels wide at the window's centre, over black.
identify -format "%w %h\n" quad.png
for p in 80,80 45,45 114,114 20,20 140,80; do
  echo "$p $(convert quad.png -format "%[fx:round(255*p{$p}.r)] %[fx:round(255*p{$p}.g)] %[fx:round(255*p{$p}.b)]" info:)"
done
