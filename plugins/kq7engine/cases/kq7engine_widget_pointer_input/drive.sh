# Clicks at (40, 50) of the window, the widget's pixel (30, 30), then turns the wheel both ways.
source "$(dirname "$0")/../../../lib2d_os_24/tests/drive_lib.sh"
id=$(window_named widgetinput) || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$id"
xdotool mousemove --window "$id" 40 50 click 1
wait_line "input down 0 30 30 1"
xdotool click 4
wait_line "wheel up"
xdotool click 5
wait_line "wheel down"
xdotool key Escape
wait_line "[end]"
