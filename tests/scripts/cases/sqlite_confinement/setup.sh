# The database to attach; nothing of the names outside the tree may be there before.
sqlite3 att.db "CREATE TABLE seed(x);"
rm -f /tmp/zelm-confine-x.db /tmp/zelm-confine-u.db /tmp/zelm-confine-y.db
