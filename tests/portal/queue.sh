# Queues answers of the fake portal, one argument each: ok:URI[,URI...], cancel, other, nouris, hold.
# Usage (from a case's setup.sh): bash queue.sh ANSWER...
set -euo pipefail
for answer in "$@"; do
  kind="${answer%%:*}" uris=""
  [ "$kind" = "$answer" ] || uris="${answer#*:}"
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.zelm.FakePortal.Queue string:"$kind" "array:string:$uris" >/dev/null
done
