set -uo pipefail
# The rectified picture against the picture itself: same size, and a small root-mean-square
# difference (normalised to 0..1). The frame shows the picture at about two thirds of its pixels,
# so the rectified view is blurred: it measures about 0.10, where the same view 4 pixels off
# measures 0.18.
identify -format '%wx%h\n' out/warped.png
rmse=$(compare -metric RMSE out/warped.png picture.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
echo "warped rmse $(awk -v r="$rmse" 'BEGIN { print (r < 0.12) ? "ok" : r }')"
for ext in iset fset fset3; do [ -s "out/saved.$ext" ] && echo "saved.$ext written"; done
ls -a out | grep -c '^\.nft-save' | sed 's/^/temporaries left /'
