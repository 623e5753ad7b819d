# The pictures at their size, opaque or with an alpha channel whose background is transparent and
# whose colour is the viewport's background; the refused ones wrote nothing and the file without
# writer is as it was, nothing went through the link; then the natives' own lines, stamps and
# folders removed.
pngcheck -q big.png clear.png && echo "pngcheck ok"
identify -format "%f %w %h %A\n" big.png clear.png
convert big.png -format "%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]\n" info:
convert clear.png -alpha extract -format "alpha %[fx:maxima]\n" info:
ls zero.png none.png huge.png nil.png 2>&1 | sed 's/.*cannot access .\(.*\).: No such.*/no \1/'
cat kept.xyz
ls -A ../outside
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : '
grep -hE "${stamp}(Error while|Invalid SSAO|An exception has occurred: |KQ7ViewportWriteContent )" log/*.log |
  sed -E "s/$stamp//" | sed -E 's/^(KQ7ViewportWriteContent failed :).*/\1/; s/^(An exception has occurred: ).*/\1.../' |
  sed -E 's| : /.*/([^/]*) : | : \1 : |'
