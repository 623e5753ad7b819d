# The saved document, read by xmllint.
xmllint --noout out/library.xml && echo well-formed
for path in 'string(/library/book/@id)' 'string(/library/book/@title)' 'string(/library/book)' 'string(/library/note)'; do
  xmllint --xpath "$path" out/library.xml
done
