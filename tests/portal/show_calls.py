'''Prints the calls the fake portal recorded, one JSON line each, in a form that stays the same from
run to run: handle tokens become "T" (and a request's sender "S"), the tree's partition PART/ and the home folder HOME.
Used by check.sh of the dialog cases.
Usage: /usr/bin/python3 show_calls.py CALLS_FILE PARTITION [HOME]'''
import json
import sys


def main():
    calls, partition = sys.argv[1], sys.argv[2]
    home = sys.argv[3] if len(sys.argv) > 3 else None
    with open(calls, encoding='utf-8') as f:
        for line in f:
            call = json.loads(line)
            if 'handle_token' in call.get('options', {}):
                call['options']['handle_token'] = 'T'
            if 'path' in call:
                call['path'] = call['path'].rsplit('/', 2)[0] + '/S/T'
            text = json.dumps(call, sort_keys=True, ensure_ascii=False).replace(partition, 'PART/')
            if home:
                text = text.replace(home, 'HOME')
            print(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
