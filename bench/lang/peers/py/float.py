# Peer of bench/lang/float.pkg, run by bench/run: float maths: sqrt and sin, summed.
from math import sin, sqrt
def run(n):
    s = 0.0
    for i in range(n):
        x = i * 1e-6
        t = sin(x)
        s = s + sqrt(x) * (1.0 + t * (0.5 + t * 0.25))
    return s
print("%.6f" % run(5000000))
