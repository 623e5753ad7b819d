# Starts the fake portal (filechooser_template.py) on $DBUS_SESSION_BUS_ADDRESS and returns once it
# answers; it stays in the caller's process group. Its calls go to portal-calls.jsonl beside the
# case's work folders ($ZELM_SHOTS/..), where check.sh finds them.
# Usage (from a case's peer.sh): bash start_fake.sh VERSION OTHERWISE_JSON
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version="$1" otherwise="$2"
calls="$(dirname "$ZELM_SHOTS")/portal-calls.jsonl"
: >"$calls"
/usr/bin/python3 -m dbusmock --template "$here/filechooser_template.py" \
  -p "{\"version\": $version, \"otherwise\": $otherwise, \"calls\": \"$calls\"}" \
  >"$(dirname "$ZELM_SHOTS")/portal.txt" 2>&1 </dev/null &
for ((i = 0; i < 100; i++)); do
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.FileChooser string:version >/dev/null 2>&1 && exit 0
  sleep 0.1
done
echo "the fake portal did not start" >&2
exit 1
