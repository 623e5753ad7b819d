#!/usr/bin/env bash
# Starts the loopback peers of the media player's network case in DIR and returns once nginx
# answers; they stay in the caller's process group, which stops them:
#   http://127.0.0.1:PORT/av_pcm.mkv   nginx serving a media file
#   udp://127.0.0.1:PORT+1             a live MPEG-TS stream (video only, 10 Mbit/s), for a minute
# DIR is removed when the process group is stopped. Usage: media_peers.sh DIR PORT
set -euo pipefail
dir="$1" port="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir"
mkdir -p "$dir/www" "$dir/nginx-temp"
(trap 'rm -rf "$dir"; exit 0' TERM; while :; do sleep 1; done) &
(cd "$dir/www" && bash "$here/make_media.sh" av_pcm.mkv)
# nginx's worker may run as another user (nobody, when started by root): it must read the site.
chmod a+rx "$dir" "$dir/www"
chmod a+r "$dir"/www/*
cat >"$dir/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log;
events { worker_connections 64; }
http {
  access_log $dir/nginx-access.log;
  client_body_temp_path $dir/nginx-temp/body;
  proxy_temp_path $dir/nginx-temp/proxy;
  fastcgi_temp_path $dir/nginx-temp/fastcgi;
  uwsgi_temp_path $dir/nginx-temp/uwsgi;
  scgi_temp_path $dir/nginx-temp/scgi;
  types { video/x-matroska mkv; }
  server {
    listen 127.0.0.1:$port;
    root $dir/www;
  }
}
CONF
nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/nginx-error.log" &
ffmpeg -hide_banner -loglevel error -re -f lavfi -i testsrc=size=320x240:rate=25:duration=60 \
  -c:v mpeg2video -b:v 10M -minrate 10M -maxrate 10M -bufsize 2M -f mpegts "udp://127.0.0.1:$((port + 1))?pkt_size=1316" \
  </dev/null >"$dir/udp.log" 2>&1 &
for ((i = 0; i < 100; i++)); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && exit 0
  sleep 0.1
done
echo "nginx did not start on port $port" >&2
cat "$dir/nginx-error.log" >&2 2>/dev/null || true
exit 1
