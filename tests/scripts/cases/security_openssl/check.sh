# openssl reads the key pair the script wrote and decrypts its RSA and AES texts; the digests the
# script logged are those of openssl dgst.
unhex() { basenc --base16 -d <"data/$1.hex" >"$1.bin"; }
unhex private
unhex public
unhex rsa
openssl pkey -inform DER -in private.bin -noout -text | head -1
openssl pkey -pubin -inform DER -in public.bin -noout -text | head -1
openssl pkeyutl -decrypt -inkey private.bin -keyform DER -in rsa.bin \
  -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1
echo
text=$(cat data/aes.hex)
printf '%s' "${text:32}" | basenc --base16 -d >aes.bin
openssl enc -d -aes-256-cbc -K 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F -iv "${text:0:32}" -in aes.bin
echo
for d in md5 sha256 sha512; do
  want=$(printf 'a\0b' | openssl dgst -"$d" -r | cut -d' ' -f1 | tr a-f A-F)
  grep -qxF "$d $want" log/*.log && echo "$d matches openssl" || echo "$d differs"
done
