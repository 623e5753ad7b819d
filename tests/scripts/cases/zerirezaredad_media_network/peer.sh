# nginx serving a media file and a live MPEG-TS stream over UDP, on loopback.
exec bash "$1/../../../../plugins/zerireZaredad/testing/media_peers.sh" "${TMPDIR:-/tmp}/zelm-media-$2" "$2"
