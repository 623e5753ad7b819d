# An Ogg Vorbis tone made by ffmpeg, and OpenAL Soft's wave-file writer as the output device
# (alsoft.conf beside the program).
sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.8 sine 440 vol 0.5
ffmpeg -loglevel error -y -i tone.wav -c:a libvorbis tone.ogg
rm tone.wav
printf '[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=%s/out.wav\n' "$PWD" >alsoft.conf
