# The load's line without its stamp, the tree's folder written TREE.
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4} : '
grep -hE "$stamp""File : " log/*.log | sed -E -e "s/$stamp//" -e "s|$PWD|TREE|"
