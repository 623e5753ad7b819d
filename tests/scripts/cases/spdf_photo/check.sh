# The photo's size, the document's against it, and what poppler says of the image.
photo=$(stat -c %s photo.jpg)
pdf=$(stat -c %s photo.pdf)
[ "$photo" -ge 150000 ] && [ "$photo" -le 250000 ] && echo "photo of about 200 KB" || echo "photo of $photo bytes"
[ "$pdf" -le $((photo + photo / 10)) ] && echo "document within 10 % of the photo" || echo "document of $pdf bytes for a photo of $photo"
pdfimages -list photo.pdf | awk 'NR > 2 { print "image", $4, "x", $5, $6, $9 }'
qpdf --check photo.pdf >/dev/null 2>&1 && echo "photo.pdf: no errors" || echo "photo.pdf: qpdf --check failed"
