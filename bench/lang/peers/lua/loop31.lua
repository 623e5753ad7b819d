-- Peer of bench/lang/loop31.pkg, run by bench/run: an integer loop inside 31-bit integers.
local function run(n) local s = 0; for i = 0, n-1 do local j = i % 7; s = s + (j*j) % 7 end; return s end
print(run(30000000))
