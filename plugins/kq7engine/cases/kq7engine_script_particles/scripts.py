#!/usr/bin/python3
# Writes the particle scripts of the case into a folder: one system within every bound, and one for
# each value past a bound that would take the memory, the frame or the process.
import os
import sys

out = sys.argv[1]


def system(name, lines, emitter=""):
    return ("particle_system %s\n{\n  material BaseWhite\n  billboard_type point\n%s\n"
            "  emitter Point\n  {\n    angle 30\n    direction 0 1 0\n    velocity 1\n    time_to_live 2\n%s\n  }\n}\n"
            % (name, lines, emitter))


files = {
    "within.txt": system("P/Within", "  quota 500\n  particle_width 0.5\n  particle_height 0.5",
                         "    emission_rate 100"),
    "quota.txt": system("P/Quota", "  quota 2000000000", "    emission_rate 1000000000"),
    "variable.txt": 'set $many 2000000000\n' + system("P/Variable", "  quota $many"),
    "negative.txt": system("P/Negative", "  quota -5\n  particle_height -1"),
    "huge.txt": system("P/Huge", "  particle_width 1e38\n  particle_height nan"),
    "emitters.txt": system("P/Emitters", "  emit_emitter_quota 2000000000\n  emitter Point\n  {\n    name Spark\n"
                           "    emission_rate 10\n  }", "    emit_emitter Spark"),
}
for name, text in files.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
