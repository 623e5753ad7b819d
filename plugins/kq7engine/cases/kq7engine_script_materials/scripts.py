#!/usr/bin/python3
# Writes the material scripts of the case into a folder: good ones, and one for each way a script
# could take the engine down, with scripts.zip holding a good and a deep one.
import os
import sys
import zipfile

out = sys.argv[1]


def material(name, body="pass\n    {\n      diffuse 1 0 0\n    }", technique=""):
    return "material %s\n{\n  technique\n  {\n%s    %s\n  }\n}\n" % (name, technique, body)


def deep(name, levels):
    return "material %s\n{" % name + " technique {" * levels + " }" * (levels + 1) + "\n"


def chained(count):
    lines = ['set $v%d "$v%d"' % (i, i + 1) for i in range(count)]
    return "\n".join(lines) + "\n" + material("T/Chain", "pass { diffuse $v0 }")


def doubled(count):
    lines = ['set $v0 "1"'] + ['set $v%d "$v%d $v%d"' % (i, i - 1, i - 1) for i in range(1, count)]
    return "\n".join(lines) + "\n" + material("T/Doubled", "pass { diffuse $v%d }" % (count - 1))


def bases(count):
    text = material("T/Base0")
    for i in range(1, count):
        text += "material T/Base%d : T/Base%d T/Base%d\n{\n}\n" % (i, i - 1, i - 1)
    return text


files = {
    "plain.txt": 'import * from "base.txt"\nset $red "1 0 0"\n' +
                 "material T/Plain : T/Base\n{\n  technique\n  {\n    pass\n    {\n      diffuse $red\n"
                 "      iteration 2 per_light\n    }\n  }\n}\n",
    "base.txt": material("T/Base"),
    "self.txt": 'import * from "self.txt"\n' + material("T/Self"),
    "loop_a.txt": 'import * from "loop_b.txt"\n' + material("T/Loop"),
    "loop_b.txt": 'import * from "loop_a.txt"\n',
    "deep.txt": deep("T/Deep", 5000),
    "each_other.txt": 'set $a "$b"\nset $b "$a"\n' + material("T/EachOther", "pass { diffuse $a }"),
    "itself.txt": 'set $a "1 $a"\n' + material("T/Itself", "pass { diffuse $a }"),
    "chain.txt": chained(70),
    "doubled.txt": doubled(24),
    "bases.txt": bases(24),
    "iteration.txt": material("T/Iteration", "pass\n    {\n      iteration 2000000000\n    }"),
    "caster.txt": material("T/Caster", "pass { }", "    shadow_caster_material T/Caster\n"),
    "first.txt": material("T/First"),
    "second.txt": material("T/Second", "pass { }", "    shadow_receiver_material T/First\n"),
    # T/First again, now shadowed by T/Second, which T/First shadows: a loop through a material of
    # an earlier script. T/Fresh shows that nothing of the file is made.
    "first_again.txt": material("T/Fresh") + material("T/First", "pass { }", "    shadow_caster_material T/Second\n"),
    "truncated.txt": material("T/Truncated") + "import *",
    "large.txt": material("T/Large") + "// " + "x" * 200000 + "\n",
}
for name, text in files.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
with zipfile.ZipFile(os.path.join(out, "scripts.zip"), "w") as archive:
    # Their schemes show which of them the group holds.
    archive.writestr("zipped.material", material("T/Zipped", "scheme ZipGood"))
    archive.writestr("deep.material", "material T/ZipDeep\n{\n  technique\n  {\n    scheme ZipDeep\n" +
                     " pass {" * 1000 + " }" * 1000 + "\n  }\n}\n")
