#!/usr/bin/env bash
# Screenshots of test windows and their comparison with a reference, for script cases (drive.sh
# takes them, run_case.sh compares them with frames/) and anything else that checks pixels.
#   shot.sh take WINDOW FILE      picture of one window (an id as xwininfo gives it, or "root")
#   shot.sh compare ACTUAL REFERENCE DIFF [FUZZ% [SHARE%]]
# compare fails when the sizes differ (compare would only measure the overlap), or when more than
# SHARE % of the pixels (default 0.1) differ by more than FUZZ % (default 2); the difference image
# is kept in DIFF. With ZELM_UPDATE_FRAMES=1 it writes ACTUAL over REFERENCE instead.
set -euo pipefail

size() { identify -format '%wx%h' "$1" 2>/dev/null; }

case "${1:-}" in
  take)
    [ "$#" -eq 3 ] || { echo "usage: shot.sh take WINDOW FILE" >&2; exit 2; }
    mkdir -p "$(dirname "$3")"
    # -strip leaves out the time chunks, so that a reference rewritten from the same pixels is the same file.
    import -window "$2" -strip "png:$3"
    ;;
  compare)
    [ "$#" -ge 4 ] && [ "$#" -le 6 ] || { echo "usage: shot.sh compare ACTUAL REFERENCE DIFF [FUZZ% [SHARE%]]" >&2; exit 2; }
    actual="$2" reference="$3" diff="$4" fuzz="${5:-2}" share="${6:-0.1}"
    name="$(basename "$reference")"
    [ -f "$actual" ] || { echo "$name: no picture was taken"; exit 1; }
    if [ "${ZELM_UPDATE_FRAMES:-}" = 1 ]; then
      mkdir -p "$(dirname "$reference")"
      convert "$actual" -strip "png:$reference"
      echo "$name: reference rewritten, look at it before committing"
      exit 0
    fi
    [ -f "$reference" ] || { echo "$name: no reference (ZELM_UPDATE_FRAMES=1 writes it)"; exit 1; }
    got="$(size "$actual")" want="$(size "$reference")"
    [ -n "$got" ] || { echo "$name: the picture is not an image"; exit 1; }
    [ "$got" = "$want" ] || { echo "$name: size $got, expected $want"; exit 1; }
    # compare prints the count on stderr and answers 1 when pixels differ, 2 on an error.
    status=0
    count="$(compare -metric AE -fuzz "$fuzz%" "$actual" "$reference" "$diff" 2>&1)" || status=$?
    [ "$status" -le 1 ] || { echo "$name: compare failed: $count"; exit 1; }
    awk -v n="$count" -v size="$got" -v share="$share" -v name="$name" -v diff="$diff" 'BEGIN {
      split(size, wh, "x"); total = wh[1] * wh[2]; pct = 100 * n / total
      if (pct > share) {
        printf "%s: %d of %d pixels differ (%.3f %%, above %s %%); difference in %s\n", name, n, total, pct, share, diff
        exit 1
      }
    }'
    ;;
  *)
    echo "usage: shot.sh take WINDOW FILE | compare ACTUAL REFERENCE DIFF [FUZZ% [SHARE%]]" >&2
    exit 2
    ;;
esac
