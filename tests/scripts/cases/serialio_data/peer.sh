# The serial line of the case: two pseudo-terminals joined by socat in a folder named by the port,
# and the Python peer on the far end.
set -eu
folder="/tmp/zelm-serialio-$2"
rm -rf "$folder"
mkdir -p "$folder"
socat pty,raw,echo=0,link="$folder/ttyA" pty,raw,echo=0,link="$folder/ttyB" &
for i in $(seq 100); do
  [ -e "$folder/ttyA" ] && [ -e "$folder/ttyB" ] && break
  sleep 0.1
done
[ -e "$folder/ttyA" ] || { echo "socat made no line"; exit 1; }
/usr/bin/python3 "$1/serial_peer.py" "$folder" &
