# The jar holds the cookie; nothing was written outside the tree.
grep -c 'flavour' jar.txt
test -e ../x && echo "../x written"
test -e "/tmp/zelm-scurl-jar-$PEER_PORT" && echo "/tmp jar written"
exit 0
