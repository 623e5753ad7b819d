# Each step is a key the script answers; the pointer is read and moved with xdotool between them.
source "$(dirname "$0")/../../../../plugins/lib2d_os_24/tests/drive_lib.sh"
id=$(window_named pointer) || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$id"
read -r wx wy < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
echo "window at $wx $wy"
# Moves made as a mouse makes them (see move_pointer.py).
move() { /usr/bin/python3 "$(dirname "$0")/move_pointer.py" "$1" "$2"; }
pointer() { eval "$(xdotool getmouselocation --shell)"; echo "$1 $((X - ${2:-0})) $((Y - ${3:-0}))"; }
xdotool key 1
wait_line "set window"
settle
pointer "pointer at the window's origin +" "$wx" "$wy"
move "$wx" "$wy"
xdotool key 2
wait_line "cursor 0 0"
move $((wx - 30)) $((wy + 5))
xdotool key 2
wait_line "cursor -30 5"
xdotool key 3
wait_line "nil window nil"
move 123 45
xdotool key 4
wait_line "screen 123 45"
xdotool key 5
wait_line "screen set"
settle
pointer "pointer at"
xdotool key 4
wait_line "screen 300 200"
# The modifiers stay held until the script answered: the state is read as the key is handled.
xdotool keydown shift alt
xdotool key 6
wait_line "keys 5"
xdotool keyup shift alt
xdotool key 7
wait_line "unclick 55 65 1"
# The pointer shows over the window as the script asks.
move $((wx + 150)) $((wy + 100))
shown() { /usr/bin/python3 "$(dirname "$0")/cursor_shown.py"; }
echo "at first $(shown)"
step() { xdotool key "$1"; wait_line "$2"; settle; echo "$2: $(shown)"; }
step 8 "hidden window"
step 9 "shown window"
step 0 "hidden window"
step q "shown by -1 window"
step w "shown by nil window"
xdotool key Escape
wait_line "[end]"
