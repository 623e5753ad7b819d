-- Peer of bench/lang/strs.pkg, run by bench/run: string building: pieces into lines, then joined.
local total, lines = 0, {}
for j = 0, 1999 do
  local line = ""
  for k = 0, 99 do
    local piece = "k" .. (j*100+k) .. ","
    total = total + #piece
    line = line .. piece
  end
  lines[#lines+1] = line
end
local big = table.concat(lines)
print(total .. " " .. #big)
