# A VRPN server on VRPN's own port of the local machine, replaying analog reports.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp)"
/usr/bin/python3 "$here/../../../../kits/vrpn/tests/vrpn_fixture_server.py" --port 3883 --devices Tracker0,Mouse0 \
  --scenario "$1/scenario.txt" --every 100 --lifetime 60 </dev/null >"$out" &
for i in $(seq 100); do
  if grep -q '^ready' "$out"; then rm -f "$out"; exit 0; fi
  sleep 0.1
done
echo "the VRPN server never became ready"
exit 1
