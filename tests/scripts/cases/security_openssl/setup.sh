# What openssl makes for the script to read: an RSA key with a message encrypted to it by OAEP over
# SHA-1, and an AES-256-CBC text with its vector in front.
set -euo pipefail
mkdir -p data
hex() { basenc --base16 -w0; }
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 2>/dev/null | openssl pkcs8 -topk8 -nocrypt -outform DER -out peer.der
hex <peer.der >data/peer_private.hex
printf 'sealed by openssl' | openssl pkeyutl -encrypt -inkey peer.der -keyform DER \
  -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1 | hex >data/peer_rsa.hex
key=000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
iv=F0E0D0C0B0A090807060504030201000
{ printf '%s' "$iv"; printf 'openssl AES text' | openssl enc -aes-256-cbc -K "$key" -iv "$iv" | hex; } >data/peer_aes.hex
