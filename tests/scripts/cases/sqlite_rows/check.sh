# What the script wrote, read by the sqlite3 program.
sqlite3 rows.db "SELECT count(*), min(id), max(id) FROM t; SELECT value FROM t WHERE id IN (0, 1, 999) ORDER BY id;
PRAGMA integrity_check;"
