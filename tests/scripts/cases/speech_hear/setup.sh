# The eSpeak data beside the program, a voice at 16000 Hz, a model folder of links to Debian's en-us
# model beside the plain file the script names, and a second of silence.
mkdir -p piper model
ln -s "$(dirname "$(ls -d /usr/lib/*/espeak-ng-data/phontab | head -1)")" piper/espeak-ng-data
printf 'model' > voice.onnx
printf '{"audio":{"sample_rate":16000}}' > voice.onnx.json
for part in en-us cmudict-en-us.dict en-us.lm.bin en-us-phone.lm.bin; do
  ln -s "/usr/share/pocketsphinx/model/en-us/$part" "model/$part"
done
printf 'model' > model/model.conf
head -c 32000 /dev/zero > silence.raw
