# The peer's self-signed certificate, inside the partition.
cp "${TMPDIR:-/tmp}/zelm-scurl-$PEER_PORT/cert.pem" cert.pem
