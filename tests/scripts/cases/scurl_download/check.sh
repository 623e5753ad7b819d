# The file the script wrote is the one nginx served.
cmp -s got.bin "${TMPDIR:-/tmp}/zelm-scurl-$PEER_PORT/www/big.bin" && echo same || echo differs
