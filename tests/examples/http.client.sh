# The example's service answers a real client once it serves (arguments: port, terminal file).
for ((i = 0; i < 100; i++)); do
  grep -qs "serving on port" "$2" && break
  sleep 0.1
done
curl -s -m 10 "http://127.0.0.1:$1/hello"
