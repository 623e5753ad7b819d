# One second of a 16-bit 440 Hz sine as raw PCM for the script to feed, and OpenAL Soft's
# wave-file writer as the output device (alsoft.conf beside the program).
sox -n -r 22050 -c 1 -b 16 -e signed-integer -t raw sine.raw synth 1 sine 440 vol 0.5
printf '[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=%s/out.wav\n' "$PWD" >alsoft.conf
