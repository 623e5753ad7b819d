# Reads the windows of the case with the window system's tools and sends the close requests.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
first=$(window_named "(ZELM)") || { echo "no (ZELM) window"; exit 1; }
xprop -id "$first" WM_NAME
geometry "$first"
close_window "$first"
wait_line next || exit 1
settle
gone "(ZELM)" || echo "(ZELM) still there"
second=$(window_named abc) || { echo "no abc window"; exit 1; }
xprop -id "$second" WM_NAME
geometry "$second"
close_window "$second"
wait_line last || exit 1
settle
gone abc || echo "abc still there"
close_window "$(window_named last)"
wait_line "[end]"
kill -0 "$zelm_pid" && echo "still running"
