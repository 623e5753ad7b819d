#!/usr/bin/python3
# Writes the compositor scripts of the case into a folder: one whose textures fit the budget, and
# ones whose textures would take gigabytes.
import os
import sys

out = sys.argv[1]


def compositor(name, textures):
    return ("compositor %s\n{\n  technique\n  {\n%s    target_output\n    {\n      input previous\n    }\n  }\n}\n"
            % (name, "".join("    texture %s\n" % t for t in textures)))


files = {
    "fits.txt": compositor("C/Fits", ["half target_width_scaled 0.5 target_height_scaled 0.5 PF_R8G8B8A8",
                                      "full target_width target_height PF_FLOAT16_RGBA"]),
    "many.txt": compositor("C/Many", ["t%d 1024 1024 PF_R8G8B8A8" % i for i in range(3000)]),
    "scaled.txt": compositor("C/Scaled", ["wide target_width_scaled 100 target_height_scaled 100 PF_R8G8B8A8"]),
    "negative.txt": compositor("C/Negative", ["odd -1 -1 PF_R8G8B8A8"]),
}
for name, text in files.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
