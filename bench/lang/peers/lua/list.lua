-- Peer of bench/lang/list.pkg, run by bench/run: allocation and collection: build, reverse and sum a list, ten times.
local function build(n, k) local l = nil; for i = n-1, 0, -1 do l = {(i+k) % 100, l} end; return l end
local function rev(l) local r = nil; while l do r = {l[1], r}; l = l[2] end; return r end
local function sum(l) local s = 0; while l do s = s + l[1]; l = l[2] end; return s end
local total = 0
for k = 1, 10 do total = total + sum(rev(build(1000000, k))) end
print(total)
