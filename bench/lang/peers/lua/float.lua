-- Peer of bench/lang/float.pkg, run by bench/run: float maths: sqrt and sin, summed.
local sin, sqrt = math.sin, math.sqrt
local function run(n)
  local s = 0.0
  for i = 0, n-1 do
    local x = i * 1e-6
    local t = sin(x)
    s = s + sqrt(x) * (1.0 + t * (0.5 + t * 0.25))
  end
  return s
end
print(string.format("%.6f", run(5000000)))
