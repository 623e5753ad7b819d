# The engine's archives of this build beside the case's program, and a material script of 50,000
# materials (2 MB, within scriptmaxbytes), whose parse takes the VM thread for seconds.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 -c '
import sys
with open("many.txt", "w") as f:
    for i in range(50000):
        f.write("material M%d { technique { pass { } } }\n" % i)
'
