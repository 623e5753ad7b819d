# A mono tone, and OpenAL Soft's wave-file writer (stereo) as the output device (alsoft.conf beside
# the program).
sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.8 sine 440 vol 0.5
printf '[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=%s/out.wav\n' "$PWD" >alsoft.conf
