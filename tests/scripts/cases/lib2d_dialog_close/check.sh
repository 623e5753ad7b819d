# Each dialog held open was closed: the first by _DLGClose, the second when the program ended.
/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/../portal/show_calls.py" "$(dirname "$ZELM_SHOTS")/portal-calls.jsonl" "$(pwd)/"
