# What the peer received from the program.
cat "/tmp/zelm-serialio-$PEER_PORT/peer.log"
