# The scene ends in order on SIGTERM (which the runner sends once this returns) while it draws and
# its ball falls.
source "$(dirname "$0")/scene_lib.sh"
wait_for '^ball at [0-9]' || echo "the ball never fell"
