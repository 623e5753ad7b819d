# The database that the sqlite3 program writes for the script to read.
sqlite3 cli.db "CREATE TABLE people(name TEXT, age INTEGER, note TEXT);
INSERT INTO people VALUES('ada', 36, 'counts'), ('bob', 41, NULL), ('cy', 7, 'it''s');"
