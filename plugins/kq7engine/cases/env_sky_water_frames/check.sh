# The two pictures the case wrote, read with ImageMagick: at noon the upper half is sky (more blue
# than red) and the lower half water, with the box's mirror image red below the horizon; at midnight
# the sky is dark and the water's mean brightness at most 0.6 of noon's. The mirror image, faint in
# the waves, is measured against the water beside it in the same rows. Both match the references
# of this folder within the harness's tolerance.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mean() { convert "$1.png" -alpha off -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b] %[fx:mean]' info:; }
read -r sr sg sb _ <<<"$(mean noon 160x40+0+0)"
awk -v r="$sr" -v b="$sb" 'BEGIN { exit !(b > r) }' && echo "noon: sky above" || echo "noon: sky red $sr blue $sb"
read -r mr _ _ _ <<<"$(mean noon 12x8+74+104)"
read -r wr _ _ _ <<<"$(mean noon 12x8+20+104)"
awk -v m="$mr" -v w="$wr" 'BEGIN { exit !(m > w + 0.04) }' && echo "noon: the box's mirror image is red" ||
  echo "noon: mirror image red $mr beside $wr"
read -r _ _ _ noonWater <<<"$(mean noon 160x50+0+70)"
read -r _ _ _ nightSky <<<"$(mean midnight 160x40+0+0)"
read -r _ _ _ nightWater <<<"$(mean midnight 160x50+0+70)"
awk -v s="$nightSky" 'BEGIN { exit !(s < 0.2) }' && echo "midnight: the sky is dark" || echo "midnight: sky brightness $s"
awk -v n="$nightWater" -v d="$noonWater" 'BEGIN { exit !(n <= 0.6 * d) }' && echo "midnight: the water is darker" ||
  echo "midnight: water $nightWater against noon's $noonWater"
for name in noon midnight; do
  bash "$ZELM_DISPLAY_TOOLS/shot.sh" compare "$name.png" "$here/$name.png" "$name.diff.png" >/dev/null && echo "$name matches" ||
    bash "$ZELM_DISPLAY_TOOLS/shot.sh" compare "$name.png" "$here/$name.png" "$name.diff.png"
done
