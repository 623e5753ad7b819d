# Drives the test window while the program runs: the program must see the case's display and bus,
# the window takes keys once it has the focus, its picture goes to frames/, and a close request
# ends it. Arguments: the tree and the program's pid.
set -euo pipefail
tree="$1" pid="$2"
program_env() { tr '\0' '\n' <"/proc/$pid/environ" | sed -n "s/^$1=//p"; }
[ "$(program_env DISPLAY)" = "$DISPLAY" ] && echo "the program runs on the case's display"
[ "$(program_env DBUS_SESSION_BUS_ADDRESS)" = "$(xprop -root _ZELM_PEER_BUS | sed -n 's/^[^"]*"\(.*\)"$/\1/p')" ] &&
  echo "the program and peer.sh share the session bus"
echo "ALSOFT_DRIVERS=$(program_env ALSOFT_DRIVERS)"
xprop -root _NET_SUPPORTING_WM_CHECK | grep 'window id' >/dev/null && echo "a window manager runs"

win="$(xwininfo -root -tree | awk '/"zelm test window"/ && !found { print $1; found = 1 }')"
xwininfo -id "$win" | sed -n 's/^ *\(Width\|Height\|Map State\): /\1 /p'
xdotool windowfocus --sync "$win"
xdotool type --delay 20 zelm
typed=""
for ((i = 0; i < 100; i++)); do
  typed="$(xprop -id "$win" _ZELM_TYPED | sed -n 's/^[^"]*"\(.*\)"$/\1/p')"
  [ "$typed" = zelm ] && break
  sleep 0.1
done
echo "typed: $typed"
bash "$ZELM_DISPLAY_TOOLS/shot.sh" take "$win" "$ZELM_SHOTS/window.png"

/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/close_window.py" "$win"
for ((i = 0; i < 100; i++)); do
  xwininfo -id "$win" >/dev/null 2>&1 || break
  sleep 0.1
done
xwininfo -id "$win" >/dev/null 2>&1 || echo "the window is gone"
printf 'typed %s, window closed' "$typed" >"$tree/drive.done"
