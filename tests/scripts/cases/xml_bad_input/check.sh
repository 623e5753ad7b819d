cat "$(printf 'k%.0s' $(seq 246)).xml"
ls blocked/doc.xml 2>/dev/null
xmllint --noout deep.xml && echo deep.xml well-formed
