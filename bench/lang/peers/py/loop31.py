# Peer of bench/lang/loop31.pkg, run by bench/run: an integer loop inside 31-bit integers.
def run(n):
    s = 0
    for i in range(n):
        j = i % 7; s += (j*j) % 7
    return s
print(run(30000000))
