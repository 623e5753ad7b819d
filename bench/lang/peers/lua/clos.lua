-- Peer of bench/lang/clos.pkg, run by bench/run: closures: map and fold with lambdas.
local function rev(l) local r = nil; while l do r = {l[1], r}; l = l[2] end; return r end
local function range(n) local l = nil; for i = n-1, 0, -1 do l = {i, l} end; return l end
local function map(f, l) local r = nil; while l do r = {f(l[1]), r}; l = l[2] end; return rev(r) end
local function fold(f, acc, l) while l do acc = f(acc, l[1]); l = l[2] end; return acc end
local l, total = range(100000), 0
for k = 1, 50 do
  local m = map(function(x) return x*3 + k end, l)
  total = total + fold(function(acc, x) return (acc*31 + x) % 1000003 end, 0, m)
end
print(total)
