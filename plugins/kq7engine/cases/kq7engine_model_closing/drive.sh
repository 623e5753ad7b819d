# SIGTERM once the load has begun: the program must be gone within 2 s (its exit status, 0, the
# runner checks), the load refused because the machine closes, before it made anything.
pid="$2"
for _ in $(seq 200); do grep -qx '\[loading\]' log/*.log && break; sleep 0.02; done
sleep 0.3
kill -TERM "$pid"
for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then echo "still running 2 s after SIGTERM"; else echo "ended within 2 s"; fi
grep -h "File not valid" log/*.log | sed -E 's/^.* : (KQ7Scene[A-Za-z]+ : )/\1/' | sed "s|$PWD/||g; s/: line [0-9]*: /: /"
grep -c '^loaded' log/*.log || true
