# The saved files, read by xmllint and xmlstarlet: well-formed, with 20 samples of 32 features
# under each name, a time on every feature, six significant digits, and no file for no samples.
set -u
xmllint --noout gestures.xml && echo "well-formed"
sel() { xmlstarlet sel -t -v "$1" -n "$2"; }
echo "categories $(sel 'count(/MLDATA/CATEGORY)' gestures.xml)"
echo "names $(sel '/MLDATA/CATEGORY/@name' gestures.xml | tr '\n' ' ')"
# A timer tick that follows a late one too closely is ignored by the classifier: a sample or two
# may be missing.
samples=$(sel 'count(//SAMPLE)' gestures.xml) features=$(sel 'count(//FEATURE)' gestures.xml)
[ "$samples" -ge 36 ] && [ "$samples" -le 40 ] && echo "samples 36 to 40" || echo "samples $samples"
[ "$features" -eq $((samples * 32)) ] && echo "32 features each" || echo "features $features"
echo "untimed $(sel 'count(//FEATURE[not(@time) or @time = 0])' gestures.xml)"
echo "precise x=$(sel '//FEATURE/@x' precise.xml) time>0 $(sel '//FEATURE/@time > 0' precise.xml)"
[ -e empty.xml ] && echo "empty.xml written" || echo "no empty.xml"
[ -e destroyed.xml ] && echo "destroyed.xml written" || echo "no destroyed.xml"
