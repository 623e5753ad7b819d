# The engine's lines of the case, without their stamps, the tree's folder written TREE.
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4} : '
grep -hE "$stamp""KQ7(Buffer|Scene)Create " log/*.log | sed -E -e "s/$stamp//" -e "s|$PWD|TREE|g"
