-- The same Lua request path as cookie.lua, without ever sending a cookie, so
-- that both modes cost wrk the same.
local request_text = nil

request = function()
  if request_text == nil then request_text = wrk.format() end
  return request_text
end

response = function(status, headers, body)
end
