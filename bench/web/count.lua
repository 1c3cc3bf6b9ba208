-- Stops each thread after its share of a fixed number of requests
-- (ZELTO_REQUESTS / threads), without cookies.
local total = tonumber(os.getenv("ZELTO_REQUESTS") or "1000000")
local threads = tonumber(os.getenv("ZELTO_THREADS") or "4")
local done = 0
local limit = math.ceil(total / threads)

response = function(status, headers, body)
  done = done + 1
  if done >= limit then wrk.thread:stop() end
end
