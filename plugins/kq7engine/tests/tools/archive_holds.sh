# Whether an engine archive holds the files made at build time and the source folder it was packed
# from holds none of them. Run by ctest: archive_holds.sh ARCHIVE SOURCE_FOLDER FILE...
archive="$1"
source="$2"
shift 2
listing="$(unzip -Z1 "$archive")" || { echo "no listing of $archive"; exit 1; }
status=0
for file in "$@"; do
  if ! grep -qxF "$file" <<<"$listing"; then
    echo "$archive lacks $file"
    status=1
  fi
  if [ -e "$source/$file" ]; then
    echo "$file was made in the source folder $source"
    status=1
  fi
done
exit $status
