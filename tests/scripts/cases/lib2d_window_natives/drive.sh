# Sends one close request per step and reads the window as the window manager and X hold it.
# Each read waits for the awaited answer: a loaded machine's window manager can take seconds.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
id=$(window_named nat) || { echo "no window"; exit 1; }
# step N: the script's step N has run.
step() {
  close_window "$id"
  wait_line "step $1" || exit 1
}
net_state() { xprop -id "$id" _NET_WM_STATE; }
wm_state() { xprop -id "$id" WM_STATE | grep 'window state'; }
# The icon: width, height and how many of its pixels are opaque red (0xFFFF0000).
icon() {
  xprop -id "$id" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' |
    awk 'NR == 1 {w = $1} NR == 2 {h = $1} NR > 2 && $1 == 4294901760 {red++} END {print w, h, red}'
}
size_limits() { xprop -id "$id" WM_NORMAL_HINTS | grep -E 'minimum|maximum'; }
becomes 200x150+101+120 geometry "$id"
step 1; becomes 640x480+0+0 geometry "$id"
step 2; becomes 320x240+100+100 geometry "$id"
# Placing it where it stands: the geometry stays, read after the window manager had time to move it.
step 3; sleep 0.5; becomes 320x240+100+100 geometry "$id"
step 4; becomes '_NET_WM_NAME(UTF8_STRING) = "x"' xprop -id "$id" _NET_WM_NAME
step 5; becomes "16 16 256" icon
step 6; becomes "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ" net_state
step 7; becomes "$(printf '\t\twindow state: Iconic')" wm_state
step 8; becomes IsUnMapped map_state "$id"
step 9; becomes IsViewable map_state "$id"
step 10; becomes "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE" net_state
step 11; becomes "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0" xprop -id "$id" _MOTIF_WM_HINTS
step 12; becomes "$(printf '\t\tprogram specified minimum size: 120 by 90\n\t\tprogram specified maximum size: 800 by 700')" size_limits
close_window "$id"
wait_line "[end]"
