# Types, clicks, moves and focuses with xdotool, waiting for each step's line where the next step
# depends on it.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
id=$(window_named input) || { echo "no window"; exit 1; }
# The pointer was put in the middle of the window when it opened: it has the focus already.
xdotool windowfocus --sync "$id"
xdotool key a
wait_line "keyup 30"
xdotool key F1 Return
# Characters the keyboard lacks are typed on a key xdotool maps for them and takes back after the
# delay: a loaded window that reads the event later than that finds no character on the key.
xdotool type --delay 300 'é€'
xdotool mousemove --window "$id" 10 20 click 1
wait_line "unclick 10 20 1"
xdotool mousemove --window "$id" 30 40 click 3
xdotool mousemove --window "$id" 50 60 click 2
xdotool click 4
xdotool mousemove --window "$id" 77 66
wait_line "cursor 77 66 0"
xdotool windowmove --sync "$id" 100 120
wait_line "move 100 120"
xdotool windowsize --sync "$id" 300 200
wait_line "size 300 200"
geometry "$id"
xmessage -geometry +700+700 other 2>/dev/null &
other=$!
other_id=$(window_named other)
xdotool windowfocus --sync "$other_id"
wait_line killfocus
xdotool windowfocus --sync "$id"
kill "$other"
xdotool key F2
wait_line "soft 0"
xdotool key b F1 F3
wait_line "soft 1"
xdotool key c
close_window "$id"
wait_line close
settle
gone input && echo "the window is gone"
xdotool key Escape
wait_line "[end]"
