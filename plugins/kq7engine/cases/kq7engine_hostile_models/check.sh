# Each refusal is one line at level 2 naming the native, the file (the tree's path left out) and the
# reason; the conversions wrote nothing.
grep -h "File not valid" log/*.log | sed -E 's/^.* : (KQ7Scene[A-Za-z]+ : )/\1/' | sed "s|$PWD/||g"
[ -z "$(ls -A out 2>/dev/null)" ] && echo "nothing converted"
