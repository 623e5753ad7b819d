# Each picture is read back by ImageMagick at the window's size in its own format; the refused
# names left no file.
for f in shot.png shot.jpg shot.bmp shot.tga; do identify -format "%f %m %w %h\n" "$f"; done
ls shot.xyz late.png 2>&1 | sed 's/.*cannot access .\(.*\).: No such.*/no \1/'
# The refusals name their reasons (the folders' paths left out); nothing was written outside.
grep -h "KQ7BufferWriteContent failed :" log/*.log | sed 's/.*\(KQ7BufferWriteContent failed :Can not find codec\).*/\1/'
grep -h -o "KQ7BufferWriteContent : .*" log/*.log | sed 's| : /.*/\([^/]*\) : | : \1 : |'
ls -A ../outside
ls ../dotdot.png 2>&1 | sed 's/.*cannot access .*\/\(.*\).: No such.*/no \1/'
