# Reads each window's title as the window system holds it, and whether the last one is mapped.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
first=$(only_window) || { echo "no Latin-1 window"; exit 1; }
xprop -id "$first" _NET_WM_NAME
close_window "$first"
wait_line second
settle
second=$(only_window) || { echo "no UTF-8 window"; exit 1; }
xprop -id "$second" _NET_WM_NAME
close_window "$second"
wait_line third
third=$(window_named hidden) || { echo "no hidden window"; exit 1; }
map_state "$third"
close_window "$third"
wait_line "[end]"
