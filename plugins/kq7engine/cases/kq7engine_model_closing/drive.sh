# SIGTERM once the load has begun: the program must be gone within 2 s (its exit status, 0, the
# runner checks), the load refused because the machine closes, before it made anything.
bash "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/term_during_long.sh" "$@" '^\[loading\]$' 0.3
grep -h "File not valid" log/*.log | sed -E 's/^.* : (KQ7Scene[A-Za-z]+ : )/\1/' | sed "s|$PWD/||g; s/: line [0-9]*: /: /"
grep -c '^loaded' log/*.log || true
