# The window the drive works on, a client of the case's X server; and the session bus's address as
# this script saw it, on the root window, so that drive.sh can tell it is the program's bus too.
set -euo pipefail
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null
xprop -root -f _ZELM_PEER_BUS 8s -set _ZELM_PEER_BUS "$DBUS_SESSION_BUS_ADDRESS"
/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/test_window.py" "zelm test window" &
for ((i = 0; i < 100; i++)); do
  xwininfo -root -tree | grep -F '"zelm test window"' >/dev/null && exit 0
  sleep 0.1
done
echo "the test window did not appear"
exit 1
