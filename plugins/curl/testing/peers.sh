#!/usr/bin/env bash
# Starts the loopback peers of the HTTP request tests in DIR and returns once all answer; they stay
# in the caller's process group, which stops them. On PORT of four loopback addresses:
#   127.0.0.1  nginx over HTTP: www/ (small.txt, empty.txt, big.bin of BIG_MB megabytes), /redirect
#              to small.txt, /tofile and /todict redirecting to other schemes; DIR/nginx-access.log
#              has a line "CONNECTION-NUMBER METHOD URI" per request
#   127.0.0.2  the same nginx over HTTPS, with a self-signed certificate made now (DIR/cert.pem)
#   127.0.0.3  echo_server.py: /echo, /trickle, /auth
#   127.0.0.4  tinyproxy, logging to DIR/tinyproxy.log
# With --cleanup, DIR is removed when the process group is stopped.
# Usage: peers.sh DIR PORT [BIG_MB [--cleanup]]
set -euo pipefail
dir="$1" port="$2" big_mb="${3:-50}" cleanup="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir"
mkdir -p "$dir/www" "$dir/nginx-temp"
if [ "$cleanup" = --cleanup ]; then
  (trap 'rm -rf "$dir"; exit 0' TERM; while :; do sleep 1; done) &
fi
printf 'hello from nginx\n' >"$dir/www/small.txt"
: >"$dir/www/empty.txt"
head -c "$((big_mb * 1024 * 1024))" /dev/urandom >"$dir/www/big.bin"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext "subjectAltName=IP:127.0.0.2,DNS:localhost" \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
# nginx's worker may run as another user (nobody, when started by root): it must read the site.
chmod a+rx "$dir" "$dir/www"
chmod a+r "$dir"/www/*

cat >"$dir/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log;
events { worker_connections 256; }
http {
  log_format connection '\$connection \$request_method \$request_uri';
  access_log $dir/nginx-access.log connection;
  client_body_temp_path $dir/nginx-temp/body;
  proxy_temp_path $dir/nginx-temp/proxy;
  fastcgi_temp_path $dir/nginx-temp/fastcgi;
  uwsgi_temp_path $dir/nginx-temp/uwsgi;
  scgi_temp_path $dir/nginx-temp/scgi;
  types { text/plain txt; application/octet-stream bin; }
  server {
    listen 127.0.0.1:$port;
    root $dir/www;
    location = /redirect { return 302 /small.txt; }
    location = /tofile { return 302 file:///etc/passwd; }
    location = /todict { return 302 dict://127.0.0.1:$port/x; }
  }
  server {
    listen 127.0.0.2:$port ssl;
    ssl_certificate $dir/cert.pem;
    ssl_certificate_key $dir/key.pem;
    root $dir/www;
  }
}
CONF
nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/nginx-error.log" &

/usr/bin/python3 "$here/echo_server.py" 127.0.0.3 "$port" &
echo_pid=$!

cat >"$dir/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.4
Timeout 30
LogFile "$dir/tinyproxy.log"
LogLevel Info
MaxClients 20
Allow 127.0.0.0/8
CONF
# tinyproxy drops root for the user nobody, which must be able to write its log.
touch "$dir/tinyproxy.log"
chmod 666 "$dir/tinyproxy.log"
tinyproxy -d -c "$dir/tinyproxy.conf" >"$dir/tinyproxy.out" 2>&1 &
proxy_pid=$!

# Answering is not enough: another program may hold the port (the caller's pick of a free port can
# race with other tests), and then our servers fail to bind while its servers answer. nginx keeps
# retrying a taken address for a few seconds, so its log says so first.
ours() {
  kill -0 "$echo_pid" 2>/dev/null && kill -0 "$proxy_pid" 2>/dev/null &&
    ! grep -q "bind() to .* failed" "$dir/nginx-error.log" 2>/dev/null
}
ready() { (exec 3<>"/dev/tcp/$1/$port") 2>/dev/null; }
for ((i = 0; i < 100; i++)); do
  ours || break
  if ready 127.0.0.1 && ready 127.0.0.2 && ready 127.0.0.3 && ready 127.0.0.4; then
    sleep 0.2
    ours && exit 0
    break
  fi
  sleep 0.1
done
echo "the peers did not start on port $port" >&2
cat "$dir/nginx-error.log" "$dir/tinyproxy.out" >&2 2>/dev/null || true
exit 1
