-- Sends back the session cookie of the first answer that sets one, as a
-- browser would. Until then (and against servers that set none) requests go
-- out without a cookie.
local request_text = nil

request = function()
  return request_text or wrk.format()
end

response = function(status, headers, body)
  if request_text == nil then
    local cookie = headers["Set-Cookie"]
    if cookie ~= nil then
      wrk.headers["Cookie"] = cookie:match("^([^;]+)")
      request_text = wrk.format()
    end
  end
end
