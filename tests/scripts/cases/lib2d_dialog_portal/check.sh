# What the portal was asked, in order.
/usr/bin/python3 "$ZELM_DISPLAY_TOOLS/../portal/show_calls.py" "$(dirname "$ZELM_SHOTS")/portal-calls.jsonl" "$(pwd)/"
