bash "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/term_during_long.sh" "$@"
