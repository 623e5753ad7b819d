# Marks the case's X server with a token of this run, kept in the tree, before the program starts.
set -euo pipefail
od -An -N8 -tx1 /dev/urandom | tr -d ' \n' >token
xprop -root -f _ZELM_CASE_TOKEN 8s -set _ZELM_CASE_TOKEN "$(cat token)"
