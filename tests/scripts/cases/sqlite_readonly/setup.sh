# The read-only partition's database, writable on disk.
mkdir -p shelf
sqlite3 shelf/shelf.db "CREATE TABLE books(title); INSERT INTO books VALUES('one'), ('two');"
