# The pictures, the font and the file that is no picture, for the script to put in its documents.
set -euo pipefail
convert -size 40x20 xc:red picture.jpg
convert -size 30x10 xc:blue picture.png
echo "no picture" >notpicture.jpg
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf dejavu.ttf
