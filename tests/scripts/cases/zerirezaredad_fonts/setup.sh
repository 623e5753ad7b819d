# Copies of DejaVu Sans in the partition: "all" holds the face with its bold and oblique variants
# beside it, "bold" the bold one only; bad.ttf is a PNG under a font's name.
fonts=/usr/share/fonts/truetype/dejavu
mkdir -p all bold
for d in all bold; do
  cp "$fonts/DejaVuSans.ttf" "$d/face.ttf"
  cp "$fonts/DejaVuSans-Bold.ttf" "$d/faceb.ttf"
done
cp "$fonts/DejaVuSans-Oblique.ttf" all/facei.ttf
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\2\0\0\0' >bad.ttf
