# The engine's archives of this build beside the case's program, and a material script of 100,000
# materials (8 MB, within scriptmaxbytes), whose parse takes the VM thread for many seconds.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
/usr/bin/python3 -c '
import sys
with open("many.txt", "w") as f:
    for i in range(100000):
        f.write("material Many/M%d\n{\n  technique\n  {\n    pass\n    {\n      diffuse 1 0 0\n    }\n  }\n}\n" % i)
'
