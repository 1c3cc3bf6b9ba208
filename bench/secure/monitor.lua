-- A POST with the manager's token of today, as the app polls the monitor.
-- The token comes from the environment (BENCH_TOKEN).
wrk.method = "POST"
wrk.headers["auth-token"] = os.getenv("BENCH_TOKEN")
