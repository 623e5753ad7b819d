# Prints the id of the first top-level window titled exactly TITLE, waiting up to ten seconds for it
# to appear; fails when none does. Used by drive.sh of display cases whose windows (message boxes)
# are not the program's own SDL window.
# Usage: bash find_window.sh TITLE
title="$1"
for ((i = 0; i < 100; i++)); do
  id="$(xwininfo -root -children 2>/dev/null | awk -v want="\"$title\":" 'index($0, want) { print $1; exit }')"
  if [ -n "$id" ]; then
    echo "$id"
    exit 0
  fi
  sleep 0.1
done
exit 1
