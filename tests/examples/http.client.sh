# The example's service answers a real client.
curl -s -m 10 "http://127.0.0.1:$1/hello"
