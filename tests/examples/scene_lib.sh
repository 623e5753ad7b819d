# What the scene example's clients share (sourced with the port, the terminal file and the run tree
# as $1 $2 $3): waiting for a line of the terminal and finding the example's window.
# shellcheck shell=bash
terminal="$2" run_tree="$3"
display_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/../display" && pwd)"

# wait_for REGEX: until a line of the terminal matches (at most 60 s); false when it never does.
wait_for() {
  for ((i = 0; i < 600; i++)); do
    grep -Eqs "$1" "$terminal" && return 0
    # The line may have come just before the program's end, between the two reads.
    grep -qs "^zelmvm ended" "$terminal" && { grep -Eqs "$1" "$terminal"; return; }
    sleep 0.1
  done
  return 1
}
scene_window() { xdotool search --name '^scene$' 2>/dev/null | head -n 1; }
