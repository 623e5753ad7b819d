# No line of OGRE's own log reaches the program's output.
grep -c "OGRE\|Ogre\|GLX\|RenderSystem" ../stdout.txt || true
