# Clicks and moves, then the wheel and keys.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
id=$(window_named quiet) || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$id"
xdotool mousemove --window "$id" 10 10 click 1 mousemove --window "$id" 20 20 click 3 mousemove --window "$id" 30 30
xdotool click 5
wait_line "wheel 30 30 -1 0"
xdotool key F1 Escape
wait_line "[end]"
