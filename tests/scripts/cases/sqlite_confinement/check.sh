# Nothing was made outside the tree; the attached database and the copy hold what was written.
for f in /tmp/zelm-confine-x.db /tmp/zelm-confine-u.db /tmp/zelm-confine-y.db ../zelm-confine-r.db zelm-confine-e.db; do
  if [ -e "$f" ]; then echo "made $f"; fi
done
sqlite3 att.db "SELECT v FROM k;"
sqlite3 copy.db "SELECT x FROM t;"
