sqlite3 shelf/shelf.db "SELECT count(*) FROM books;"
