#!/usr/bin/env bash
# Makes the media the media player's tests play, in the current folder, from FFmpeg's generated
# sources, and checks each with ffprobe. Usage: make_media.sh NAME... (names below).
set -euo pipefail
gen=(-hide_banner -loglevel error -y)
picture() { echo "testsrc=size=$1:rate=25:duration=$2"; }
tone() { echo "sine=frequency=$1:sample_rate=48000:duration=$2"; }

make() {
  case "$1" in
    av.mp4)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 320x240 5)" -f lavfi -i "$(tone 440 5)" -ac 2 \
        -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -ar 48000 \
        -metadata:s:a:0 title=Main -metadata:s:a:0 language=eng -shortest av.mp4 ;;
    av_pcm.mkv)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 320x240 5)" -f lavfi -i "$(tone 440 5)" -ac 2 \
        -c:v libx264 -pix_fmt yuv420p -g 25 -c:a pcm_s16le -ar 48000 -shortest av_pcm.mkv ;;
    video.mkv)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 320x240 5)" -c:v libx264 -pix_fmt yuv420p -g 25 video.mkv ;;
    two_audio.mkv)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 320x240 2)" -f lavfi -i "$(tone 440 2)" -f lavfi -i "$(tone 880 2)" \
        -map 0 -map 1 -map 2 -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le \
        -metadata:s:a:0 title=Main -metadata:s:a:0 language=eng -shortest two_audio.mkv ;;
    short.mkv)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 160x120 1)" -c:v libx264 -pix_fmt yuv420p -g 5 short.mkv ;;
    hd.mkv)
      ffmpeg "${gen[@]}" -f lavfi -i "$(picture 1920x1080 "${HD_SECONDS:-1}")" -c:v libx264 -preset ultrafast \
        -pix_fmt yuv420p hd.mkv ;;
    *) echo "make_media.sh: unknown media $1" >&2; return 1 ;;
  esac
  # Read whole before matching: grep -q leaving early would end ffprobe by SIGPIPE, a failure under
  # pipefail whenever ffprobe had more streams to print.
  local streams
  streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$1") || streams=""
  grep -qE '^(video|audio)' <<<"$streams" || { echo "make_media.sh: $1 is not playable" >&2; return 1; }
}

for name in "$@"; do make "$name"; done
