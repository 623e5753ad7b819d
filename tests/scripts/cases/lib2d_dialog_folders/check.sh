# The start folders and parents the portal was given, in order; the window's X11 id varies.
/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/../portal/show_calls.py" "$(dirname "$ZELM_SHOTS")/portal-calls.jsonl" "$(pwd)/" \
  /home/zelmcase | sed -E 's/"x11:[0-9a-f]+"/"x11:ID"/'
