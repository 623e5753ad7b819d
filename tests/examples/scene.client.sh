# The scene as a user sees it: once the ball has come to rest, a picture of the window, and a close
# request as a window manager sends it, which ends the program; then the picture's sky, ground and
# objects must have their colours at their places, and the ball's heights must fall from the drop
# and end at rest on the ground.
source "$(dirname "$0")/scene_lib.sh"
wait_for '^ball at rest at ' || { echo "the ball never came to rest"; exit 1; }
window="$(scene_window)"
[ -n "$window" ] || { echo "no window titled scene"; exit 1; }
bash "$display_tools/shot.sh" take "$window" "$run_tree/scene.png"
/usr/bin/python3 "$display_tools/close_window.py" "$window"
wait_for '^zelmvm ended' || echo "the program did not end after the close request"
identify -format '%wx%h\n' "$run_tree/scene.png"

# colour NAME X Y TEST: the mean of the 8 x 8 pixels at (X, Y), 0 to 255 a channel, checked by the
# awk condition TEST over r, g and b.
colour() {
  local rgb
  rgb="$(convert "$run_tree/scene.png" -alpha off -crop "8x8+$2+$3" +repage -scale 1x1! -depth 8 \
    -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)"
  awk -v name="$1" -v rgb="$rgb" "BEGIN { split(rgb, c); r = c[1]; g = c[2]; b = c[3];
    if ($4) print name \": as expected\"; else print name \": rgb \" rgb }"
}
colour "sky" 316 30 'b > r + 30 && b > g'
colour "ground" 316 430 'g > r + 30 && g > b + 30'
colour "red sphere" 150 220 'r > 2 * g && r > 2 * b && r > 120'
colour "blue sphere" 448 241 'b > r + 80 && b > g + 40'
colour "gold octahedron" 300 190 'r > 150 && g > 100 && b < g - 60'
colour "white ball" 392 268 'r > 150 && g > 150 && b > 150'

# The red sphere's diagonal from its sunlit upper left to its unlit lower right, inside its outline:
# the light fades into the ambient colour, no step between neighbouring pixels where one of them is
# lit (green, which the red material hardly reflects, shows the grey specular light alone; where a
# specular colour has no shininess it lights the whole sunlit half evenly and ends in a step).
convert "$run_tree/scene.png" -alpha off -crop 61x61+145+209 +repage -depth 8 txt:- | awk -F'[,:() ]+' '
  $1 == $2 { g[$1] = $4 }
  END { worst = 0
    for (i = 1; i <= 60; i++) { d = g[i] - g[i - 1]; if (d < 0) d = -d; if ((g[i] > 16 || g[i - 1] > 16) && d > worst) worst = d }
    if (worst <= 8) print "red sphere: its light fades into the ambient colour"
    else print "red sphere: a step of " worst " in its light" }'

# The heights of the first drop: they fall, each sample lower than the one before, to a lowest
# point less than a metre above the ground (where the ball may bounce), none is below the ground,
# and the ball rests on it.
sed -n '/^ball dropped from/,/^ball at rest at/p' "$terminal" | awk '
  /^ball dropped from/ { from = $4 }
  /^ball at [0-9]/ { n++; h = $3 + 0; if (h < 0.45) below = 1;
    if (!lowest && n > 1 && h >= last) lowest = last; last = h }
  /^ball at rest at/ { rest = $5 + 0 }
  END { if (!lowest) lowest = last;
    if (from == "6.00" && n >= 3 && lowest < 1 && !below && rest > 0.45 && rest < 0.65)
      print "ball: falls from the drop and comes to rest on the ground"
    else print "ball: from " from ", " n " heights, lowest " lowest ", below " below + 0 ", rest " rest }'
