# The pictures read back. A channel within 3 of 0 or 255 prints as that value, others as they are.
# The render texture's screen fills its window: the smallest and largest value of each channel.
# The mirror ball is seen in the middle of its window (radius about 37 pixels): its centre, a point
# 20 pixels up, down, left and right of it, and a corner of the window beyond the ball. The
# reflection map's floor under the red ball (its image 39 pixels below the ball's centre) and far
# in front of it.
level() { if [ "$1" -le 3 ]; then echo 0; elif [ "$1" -ge 252 ]; then echo 255; else echo "$1"; fi; }
rgb() {
  local r g b
  read -r r g b
  echo "$(level "$r") $(level "$g") $(level "$b")"
}
# channels PICTURE WHAT: the three channels of WHAT (an fx value such as minima or p{x,y}), 0-255.
channels() {
  convert "$1" -format "%[fx:round(255*$2.r)] %[fx:round(255*$2.g)] %[fx:round(255*$2.b)]" info: | rgb
}
range() { echo "$1 $(identify -format '%wx%h' "$1") from $(channels "$1" minima) to $(channels "$1" maxima)"; }
at() { echo "$1 $2,$3 $(channels "$1" "p{$2,$3}")"; }
for f in rtt_before rtt_red rtt_stale rtt_updated; do range "$f.png"; done
for f in cube_front cube_back; do
  for p in "80 60" "80 40" "80 80" "60 60" "100 60" "5 5"; do at "$f.png" $p; done
done
for f in refl_off refl_on; do
  at "$f.png" 80 39
  at "$f.png" 80 78
  at "$f.png" 80 110
done
