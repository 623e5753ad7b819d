# A 16 x 16 red picture for the window's icon.
convert -size 16x16 xc:red BMP3:red.bmp
