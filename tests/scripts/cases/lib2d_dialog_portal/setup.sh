# The answers of the case's dialogs in their order; the folder answers name the tree's partition.
part="$(pwd)"
bash "$ZELM_DISPLAY_TOOLS/../portal/queue.sh" "ok:file:///tmp/d/a%20b/%C3%A9.png" cancel \
  "ok:file:///m/1,file:///m/2,file:///m/3" "ok:file://$part/sub" "ok:file:///elsewhere/x" "ok:file:///x$part/y" \
  "ok:file:///tmp/saved.txt" "ok:http://example.org/x" nouris other
