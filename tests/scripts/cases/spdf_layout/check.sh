# Reads the documents back: qpdf finds no error; the text and rectangle operators of the pages'
# content streams (uncompressed by qpdf --qdf), with the page transform applied, land where the
# flags put them, in millimetres from the bottom left, the same at 72 and at 300 dpi; pdftotext finds the words there;
# poppler lists the pictures, the embedded font and the 100 pages.
for f in r72.pdf r300.pdf pictures.pdf long.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 && echo "$f: no errors" || echo "$f: qpdf --check failed"
done
operators() {
  qpdf --qdf --object-streams=disable "$1" - | /usr/bin/python3 -c '
import re, sys
data = sys.stdin.buffer.read().decode("latin-1")
mm = lambda points: "%.1f" % (points / 72 * 25.4 + 0.0)
for content in re.findall(r"stream\r?\n(.*?)endstream", data, re.S):
    if " Tj" not in content and " re" not in content:
        continue
    scale = 1.0
    stack = []
    for token in re.findall(r"\([^)]*\)|\S+", content):
        if token == "cm":
            scale = float(stack[-6])
        elif token == "Td":
            x, y = float(stack[-2]) * scale, float(stack[-1]) * scale
        elif token == "Tj":
            print("text %s at x %s mm, baseline at y %s mm" % (stack[-1], mm(x), mm(y)))
        elif token == "re":
            x, y, w, h = (float(v) * scale for v in stack[-4:])
            print("rectangle %s x %s mm, lower left at (%s, %s) mm" % (mm(w), mm(h), mm(x), mm(y)))
        stack.append(token)
'
}
echo "at 72 dpi:"
operators r72.pdf
echo "at 300 dpi:"
operators r300.pdf
# pdftotext measures from the top left, in points; the baseline lies inside the word box.
pdftotext -bbox r72.pdf - | /usr/bin/python3 -c '
import re, sys
for m in re.finditer(r"<word xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"[\d.]+\" yMax=\"([\d.]+)\">(\w+)</word>", sys.stdin.read()):
    x, top, bottom, word = float(m.group(1)) / 72 * 25.4, float(m.group(2)) / 72 * 25.4, float(m.group(3)) / 72 * 25.4, m.group(4)
    print("pdftotext: %s at %.1f mm, from %.0f to %.0f mm below the top" % (word, x, top, bottom))
'
pdfimages -list pictures.pdf | awk 'NR > 2 { print "image", $4, "x", $5, $6, $9 }'
pdffonts pictures.pdf | awk 'NR > 2 { print "font", $1, "embedded", $(NF-4) }'
pdftotext pictures.pdf - | grep -v '^\s*$'
pdfinfo long.pdf | grep '^Pages:' | tr -s ' '
