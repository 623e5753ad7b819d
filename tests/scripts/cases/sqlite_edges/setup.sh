# An existing database, and a file whose name holds ":".
sqlite3 plain.db "CREATE TABLE p(x); INSERT INTO p VALUES(1);"
cp plain.db a:b.db
