# Answers the case's message boxes in their order. Given the tree and the program's pid.
pid="$2"
find() { bash "$ZELM_DISPLAY_TOOLS/find_window.sh" "$1"; }
key() { xdotool key --window "$1" "$2" >/dev/null 2>&1; }
gone() {
  for ((i = 0; i < 50; i++)); do
    xwininfo -root -children | grep -qF "\"$1\":" || return 0
    sleep 0.1
  done
  return 1
}
answer() {
  local id
  id="$(find "$1")" || { echo "$1 not found"; return; }
  key "$id" "$2"
  gone "$1" && echo "$1 answered with $2"
}
answer box1 Escape
answer box3 Escape
answer boxr Return
id="$(find box7)"
# A drawn box: its picture has the size the server reports and more than two colours.
import -window "$id" "$ZELM_SHOTS/box7.png" 2>/dev/null || { mkdir -p "$ZELM_SHOTS"; import -window "$id" "$ZELM_SHOTS/box7.png"; }
size="$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
[ "$(identify -format %wx%h "$ZELM_SHOTS/box7.png")" = "$size" ] && echo "box7 picture of its size"
[ "$(convert "$ZELM_SHOTS/box7.png" -format %k info:)" -gt 2 ] && echo "box7 drawn"
answer box7 Return
id="$(find boxc)"
/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/close_window.py" "$id"
gone boxc && echo "boxc closed"
answer boxn Escape
for title in "Lé" "Ué"; do
  id="$(find "$title")" || { echo "$title not found"; continue; }
  xprop -id "$id" _NET_WM_NAME
  key "$id" Return
  gone "$title"
done
find boxk >/dev/null && echo "boxk shown"
# The one child now is boxk's; it goes with its box.
child="$(ps --ppid "$pid" -o pid= | tr -d ' ')"
gone boxk && echo "boxk removed"
for ((i = 0; i < 50; i++)); do
  ps -p "$child" >/dev/null || break
  sleep 0.1
done
ps -p "$child" >/dev/null || echo "boxk's process ended"
find boxt >/dev/null && echo "boxt shown"
