# The loads' lines without their stamps, the tree's folder written TREE; none of the compiler's
# lines of an unknown name comes with them.
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4} : '
grep -hE "$stamp""File : " log/*.log | sed -E -e "s/$stamp//" -e "s|$PWD|TREE|"
grep -chE "weak type|unknown|\?\?|\(!\) Line" log/*.log
