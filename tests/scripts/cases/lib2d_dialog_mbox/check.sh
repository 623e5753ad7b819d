# The box left on screen went with the program.
echo "boxt windows: $(xwininfo -root -children | grep -cF '"boxt":')"
