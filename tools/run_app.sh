#!/usr/bin/env bash
# Starts zelmvm on an install tree and shows what it does: where the tree, its port, its log and its
# application are, then the log's lines as they are written, until the machine ends. With an
# application folder (one holding main.pkg, which defines appmain, and its files), the application
# runs in a fresh copy of the tree: the tree's other folders (ogre_redist/, the engine's archives)
# lie beside the copy's program, and the lines of the folder's `settings` file, if any (`plugin
# kq7engine`, limits), are added to the copy's vbq.ini. Ctrl-C ends the machine; the exit status is
# the machine's.
# Usage: run_app.sh TREE [APP_FOLDER]
set -euo pipefail
tree="$1"
app="${2:-}"

if [ -n "$app" ]; then
  [ -f "$app/main.pkg" ] || { echo "run: $app/main.pkg not found" >&2; exit 2; }
  run_tree="$(dirname "$tree")/run/$(basename "$(cd "$app" && pwd)")"
  rm -rf "$run_tree"
  mkdir -p "$run_tree/app"
  cp -R "$tree/locked" "$tree/vbq.ini" "$run_tree/"
  ln "$tree/zelmvm" "$run_tree/zelmvm" 2>/dev/null || cp "$tree/zelmvm" "$run_tree/zelmvm"
  # Read-only data the program finds beside itself, shared with the tree rather than copied.
  tree_path="$(cd "$tree" && pwd)"
  for entry in "$tree_path"/*; do
    case "$(basename "$entry")" in
      locked | vbq.ini | zelmvm | app | log) ;;
      *) ln -s "$entry" "$run_tree/$(basename "$entry")" ;;
    esac
  done
  cp -R "$app/." "$run_tree/app/"
  # Later lines of vbq.ini override earlier ones: the application's settings come last.
  if [ -f "$app/settings" ]; then
    { echo; cat "$app/settings"; } >>"$run_tree/vbq.ini"
  fi
  tree="$run_tree"
fi

port="$(sed -n 's/^port[[:space:]]\+\([0-9]\+\).*/\1/p' "$tree/vbq.ini" | tail -n 1)"
plugins="$(sed -n 's/^plugin[[:space:]]\+\([^[:space:]]\+\).*/\1/p' "$tree/vbq.ini" | tr '\n' ' ')"
echo "install tree : $tree"
echo "port         : ${port:-1200}"
echo "plugins      : ${plugins:-none}"
echo "log          : $tree/log/"
if [ -f "$tree/app/main.pkg" ]; then
  echo "application  : $tree/app/main.pkg"
else
  echo "application  : none ($tree/app/main.pkg not found; the supervisor only serves its port)"
fi
echo

mkdir -p "$tree/log"
before="$(ls "$tree/log" 2>/dev/null | sort)"
"$tree/zelmvm" &
pid=$!
# Ctrl-C reaches the program too (same process group); it ends in order and we report its status.
trap '' INT
log=""
while [ -z "$log" ] && kill -0 "$pid" 2>/dev/null; do
  log="$(comm -13 <(echo "$before") <(ls "$tree/log" 2>/dev/null | sort) | grep '\.log$' | head -n 1 || true)"
  [ -n "$log" ] || sleep 0.05
done
if [ -z "$log" ]; then
  log="$(comm -13 <(echo "$before") <(ls "$tree/log" 2>/dev/null | sort) | grep '\.log$' | head -n 1 || true)"
fi
if [ -n "$log" ]; then
  tail -n +1 -F --pid="$pid" "$tree/log/$log" 2>/dev/null || true
fi
status=0
wait "$pid" || status=$?
echo
echo "zelmvm ended with status $status"
exit "$status"
