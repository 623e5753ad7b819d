# Peer of bench/lang/list.pkg, run by bench/run: allocation and collection: build, reverse and sum a list, ten times.
def build(n, k):
    l = None
    for i in range(n-1, -1, -1): l = ((i+k) % 100, l)
    return l
def rev(l):
    r = None
    while l is not None: r = (l[0], r); l = l[1]
    return r
def sum_(l):
    s = 0
    while l is not None: s += l[0]; l = l[1]
    return s
def main():
    total = 0
    for k in range(1, 11): total += sum_(rev(build(1000000, k)))
    print(total)
main()
