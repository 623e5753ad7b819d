# Peer of bench/lang/clos.pkg, run by bench/run: closures: map and fold with lambdas.
def rev(l):
    r = None
    while l is not None: r = (l[0], r); l = l[1]
    return r
def range_(n):
    l = None
    for i in range(n-1, -1, -1): l = (i, l)
    return l
def map_(f, l):
    r = None
    while l is not None: r = (f(l[0]), r); l = l[1]
    return rev(r)
def fold(f, acc, l):
    while l is not None: acc = f(acc, l[0]); l = l[1]
    return acc
def main():
    l, total = range_(100000), 0
    for k in range(1, 51):
        m = map_(lambda x: x*3 + k, l)
        total += fold(lambda acc, x: (acc*31 + x) % 1000003, 0, m)
    print(total)
main()
