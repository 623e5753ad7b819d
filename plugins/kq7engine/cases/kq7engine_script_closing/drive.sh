# SIGTERM once the parse has made its materials and their programs are being built (each one's are
# logged): the program must end within 2 s, the materials made before the signal deleted with it.
bash "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/term_during_long.sh" "$@" 'for material M2000 ' 0
