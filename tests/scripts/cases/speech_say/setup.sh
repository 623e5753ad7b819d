# The eSpeak data of Debian beside the program, and a voice at 16000 Hz with two named speakers.
mkdir -p piper
ln -s "$(dirname "$(ls -d /usr/lib/*/espeak-ng-data/phontab | head -1)")" piper/espeak-ng-data
printf 'model' > voice.onnx
printf '{"audio":{"sample_rate":16000},"num_speakers":2,"speaker_id_map":{"bob":1,"ann":0}}' > voice.onnx.json
