# A file where the save wants a folder, and a file whose name leaves no room for a temporary name
# beside it.
echo "not a folder" > blocked
echo "the old content" > "$(printf 'k%.0s' $(seq 246)).xml"
