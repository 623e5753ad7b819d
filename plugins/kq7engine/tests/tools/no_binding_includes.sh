# Whether the engine stays clear of its script bindings: no file of src/ outside src/bindings (the
# areas, the bridge, the shared files beside them) nor of the water includes a header that lives
# under src/bindings; the plugin's entry, src/KQ7ZELM.cpp, registers the packages and may.
# Run by ctest: no_binding_includes.sh SRC WATER
src="$1"
water="$2"
headers="$(find "$src/bindings" -name '*.h' -printf '#include "%f"\n' | sort -u)"
[ -n "$headers" ] || { echo "no binding header under $src/bindings"; exit 1; }
found="$(find "$src" "$water" -path "$src/bindings" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
           ! -path "$src/KQ7ZELM.cpp" -print0 | xargs -0 grep -nF -f <(printf '%s\n' "$headers"))"
if [ -n "$found" ]; then
  echo "engine files that include a binding header:"
  echo "$found"
  exit 1
fi
