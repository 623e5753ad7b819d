# The largest saturation of each picture: the orange background before and after, none with the
# grey-level compositor; the grey picture's level is the orange's luminance.
for f in before.png grey.png after.png; do
  convert "$f" -colorspace HSL -channel G -separate +channel -format "$f %[fx:round(255*maxima)]\n" info:
done
convert grey.png -format "grey %[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]\n" info:
