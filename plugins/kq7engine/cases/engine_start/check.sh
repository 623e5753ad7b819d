# No line of OGRE's own log reaches the program's output or the machine's log: they are in the file
# named after the log beside it.
grep -c "OGRE\|Ogre\|GLX\|RenderSystem" ../stdout.txt || true
grep -c "Starting GLX Subsystem\|Creating resource group" log/*.log || true
for file in log/*.ogre.txt; do
  [ "${file%.ogre.txt}.log" = "$(ls log/*.log)" ] && echo "beside the log: $(grep -c ' : \*\*\* Starting GLX Subsystem \*\*\*$' "$file")"
done
