# A TCP peer on PEER_PORT that accepts connections and never answers.
set -euo pipefail
socat TCP-LISTEN:"$2",bind=127.0.0.1,reuseaddr,fork SYSTEM:"sleep 30" </dev/null >/dev/null 2>&1 &
for ((i = 0; i < 100; i++)); do
  ss -ltn "sport = :$2" | grep -q LISTEN && exit 0
  sleep 0.1
done
echo "socat did not listen on $2"
exit 1
