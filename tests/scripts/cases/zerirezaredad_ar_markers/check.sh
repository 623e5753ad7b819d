# Probes the overlay drawn into the saved frame: the blue outline on the marker's edges, the red,
# green and blue boxes at corners 0, 1 and 2, the yellow id text at the corners' mean, and the
# calibration file's failure line (its path shortened to the file name).
set -uo pipefail
# "yes" when a pixel within 30 % of the colour lies in the region WxH+X+Y.
has() {
  convert out/frame.png -crop "$2" +repage -fuzz 30% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:maxima>0?1:0]' info: | sed 's/1/yes/;s/0/no/'
}
echo "outline top $(has blue 5x5+318+63), bottom $(has blue 5x5+318+412), left $(has blue 5x5+143+238)"
echo "box 0 red $(has red 7x7+142+62), box 1 green $(has lime 7x7+491+62), box 2 blue $(has blue 7x7+491+411)"
echo "no box at corner 3: red $(has red 7x7+142+411) green $(has lime 7x7+142+411)"
echo "id text yellow $(has yellow 50x14+318+228), inside the marker elsewhere $(has yellow 40x40+200+300)"
grep -ho "cloud not read file : .*" log/*.log | sed 's#: .*/#: #'
