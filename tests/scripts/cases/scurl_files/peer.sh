# The HTTP plugin's loopback peers (nginx, HTTPS, echo server, tinyproxy) on PEER_PORT.
exec bash "$1/../../../../plugins/curl/testing/peers.sh" "${TMPDIR:-/tmp}/zelm-scurl-$2" "$2" 1 --cleanup
