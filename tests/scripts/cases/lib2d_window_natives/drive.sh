# Sends one close request per step and reads the window as the window manager and X hold it.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
id=$(window_named nat) || { echo "no window"; exit 1; }
# step N: the script's step N has run and the window manager has answered it.
step() {
  close_window "$id"
  wait_line "step $1" || exit 1
  sleep 0.5
}
net_state() { xprop -id "$id" _NET_WM_STATE; }
wm_state() { xprop -id "$id" WM_STATE | grep 'window state'; }
geometry "$id"
step 1; geometry "$id"
step 2; geometry "$id"
step 3; geometry "$id"
step 4; xprop -id "$id" _NET_WM_NAME
# The icon: width, height and how many of its pixels are opaque red (0xFFFF0000).
step 5; xprop -id "$id" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' |
  awk 'NR == 1 {w = $1} NR == 2 {h = $1} NR > 2 && $1 == 4294901760 {red++} END {print w, h, red}'
step 6; becomes "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ" net_state
step 7; becomes "$(printf '\t\twindow state: Iconic')" wm_state
step 8; becomes IsUnMapped map_state "$id"
step 9; becomes IsViewable map_state "$id"
step 10; becomes "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE" net_state
step 11; xprop -id "$id" _MOTIF_WM_HINTS
step 12; xprop -id "$id" WM_NORMAL_HINTS | grep -E 'minimum|maximum'
close_window "$id"
wait_line "[end]"
