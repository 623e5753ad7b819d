#!/usr/bin/env bash
# Runs an example application the way a user does (tools/run_app.sh on a copy of the install tree)
# and compares what the terminal showed from the supervisor's ready line on, without the stamped
# log lines and the package loading lines, with NAME.expected. The example's own port (a line
# "var ...Port = N;;" or "var port = N;;") and the machine's are moved to the test's ports; a
# NAME.client.sh beside the expected file is run while the application runs, given the port, the
# file of what the terminal shows and the application's run tree, and the application is then
# ended with SIGTERM unless it has ended. Lines matching the extended regular expressions of a
# NAME.ignore file (NAME the example's) are left out of the comparison: values that vary from run
# to run, which the client checks by their properties.
# Usage: run_example.sh TREE EXAMPLE_DIR EXPECTED WORK PORT
set -euo pipefail
tree="$1" example="$2" expected="$3" work="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : '
app_port=$((port + 1))

rm -rf "$work"
mkdir -p "$work/tree" "$work/app"
cp -R "$tree/locked" "$work/tree/"
ln "$tree/zelmvm" "$work/tree/zelmvm" 2>/dev/null || cp "$tree/zelmvm" "$work/tree/zelmvm"
# The engine's archives, as the build's tree holds them beside its program.
ln -s "$(cd "$tree/ogre_redist" && pwd)" "$work/tree/ogre_redist"
# Every log level but the verbose one, whose collector lines would fall among the example's.
sed -e "s/^port .*/port $port/" -e '/^echo /d' "$tree/vbq.ini" >"$work/tree/vbq.ini"
echo "echo fffffff7" >>"$work/tree/vbq.ini"
cp -R "$example/." "$work/app/"
name="$(basename "$example")"
mv "$work/app" "$work/$name"
sed -i -E "s/^var ([A-Za-z]*[Pp]ort) = [0-9]+;;/var \1 = $app_port;;/" "$work/$name/main.pkg"

status=0
timeout 240 bash "$top/tools/run_app.sh" "$work/tree" "$work/$name" >"$work/terminal.txt" 2>&1 &
runner=$!
client="${expected%.expected}.client.sh"
if [ -f "$client" ]; then
  bash "$client" "$app_port" "$work/terminal.txt" "$work/run/$name" >"$work/client.txt" 2>&1 || true
  kill -TERM "$(cat "$work/run/$name/zelmvm.pid" 2>/dev/null || pgrep -f "$work/run/$name/zelmvm" | head -n 1)" 2>/dev/null || true
fi
wait "$runner" || status=$?

# The compiler's stamped lines stay (without their stamps): they name the file and the line.
sed -E -n -e "/$stamp(File : |\(!\) |>>> ERROR)/{s/$stamp//;p;d}" -e "/$stamp/d" -e p "$work/terminal.txt" |
  sed '/^[[:space:]]*$/d' | sed -n '/^Zelm supervisor ready$/,$p' | grep -v '^Loading .* \.\.\.$' |
  sed -e "s|$work|WORK|g" -e "s/port $app_port/port PORT/g" >"$work/actual.txt" || true
ignore="$(dirname "$expected")/$name.ignore"
if [ -f "$ignore" ]; then grep -Evf "$ignore" "$work/actual.txt" >"$work/compared.txt" || true; mv "$work/compared.txt" "$work/actual.txt"; fi
[ -f "$work/client.txt" ] && { echo "client:"; cat "$work/client.txt"; } >>"$work/actual.txt"
echo "status $status" >>"$work/actual.txt"
diff -u "$expected" "$work/actual.txt" || { echo "FAIL: what the terminal showed differs"; tail -n 40 "$work/terminal.txt"; exit 1; }
echo ok
