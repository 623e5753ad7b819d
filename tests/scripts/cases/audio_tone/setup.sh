# A 440 Hz tone to play, and OpenAL Soft's wave-file writer (stereo) as the program's output device:
# OpenAL Soft reads alsoft.conf beside the program.
sox -n -r 44100 -c 1 -b 16 tone.wav synth 1.6 sine 440 vol 0.5
printf '[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=%s/out.wav\n' "$PWD" >alsoft.conf
