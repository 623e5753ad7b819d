# The server must be this case's own: its mark is the token setup.sh left in the tree, and the
# program runs on it. With ZELM_PAIR_DIR set (the runner's test that starts both cases at once),
# the two drives first meet there, so that both servers are up while the marks are read, and each
# leaves its display name for that test to compare.
set -euo pipefail
tree="$1" pid="$2"
if [ -n "${ZELM_PAIR_DIR:-}" ]; then
  echo "$DISPLAY" >"$ZELM_PAIR_DIR/$(cat "$tree/token")"
  for ((i = 0; i < 300; i++)); do
    [ "$(ls "$ZELM_PAIR_DIR" | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
fi
mark="$(xprop -root _ZELM_CASE_TOKEN | sed -n 's/^[^"]*"\(.*\)"$/\1/p')"
[ "$mark" = "$(cat "$tree/token")" ] && echo "the X server carries this case's mark"
[ "$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')" = "$DISPLAY" ] && echo "the program runs on it"
