# Peer of bench/lang/strs.pkg, run by bench/run: string building: pieces into lines, then joined.
def main():
    total, lines = 0, []
    for j in range(2000):
        line = ""
        for k in range(100):
            piece = "k" + str(j*100+k) + ","
            total += len(piece)
            line = line + piece
        lines.append(line)
    big = "".join(lines)
    print(total, len(big))
main()
