# The signal stopped the script where it found it: the last materials' programs were never built.
log="$(cat log/*.log)"
grep -q "for material M49999 " <<<"$log" && echo "the last material's programs were built"
grep -q "the parse went to its end" <<<"$log" && echo "the parse went to its end"
grep -q "Script stopped: the machine is closing" <<<"$log" && echo "the script stopped for the closing"
