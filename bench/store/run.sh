#!/usr/bin/env bash
# The routes that read big tables, on the store-sized database (generate.sh)
# and on its half, beside the same statements over the raw client.
#
#   bench/store/run.sh [build dir]        (default build-rel)
#
# For each of zelto_store (scale 1) and zelto_store_half (scale 0.5), made
# first when missing (STORE_REGENERATE=1 makes them anew): the service runs
# from a program folder of its own (scripts/serve.sh) on that database; each
# route is called once with the database server's general log on, which
# gives the statements the route sent, then 5 times: the median ms (curl's
# total time). The route's SELECT statements are then run by
# store_raw_replay on one kept raw connection (once to warm, then 5 times:
# the median ms). Then: 8 dashboards at once and 20 product lists at once
# (ms until the last answer), and the service's peak RSS above idle during
# those and during the load package (gerarcarga/01).
# Needs the build's ZeltoWebServerSvc and store_raw_replay and curl; starts
# the private database server when it is not running (scripts/db.sh start;
# ZELTO_DB_DIR picks another folder's).
# STORE_ROUTES=regex runs only the routes whose label matches.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
replay=$build/bench/store/store_raw_replay
for f in "$build/service/ZeltoWebServerSvc" "$replay"; do
  [ -x "$f" ] || { echo "run: $f is not built (ZELTO_BUILD_TARGETS=\"ZeltoWebServerSvc store_raw_replay\" scripts/build.sh)" >&2; exit 1; }
done
db() { bash "$repo/scripts/db.sh" "$@"; }
started=$(db start 2>&1) || { echo "$started" >&2; exit 1; }
eval "export $(db env)"
work=$(mktemp -d)
service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
  service_pid=""
}
trap 'stop_service; db sql -e "SET GLOBAL general_log = 0" 2>/dev/null || true; rm -rf "$work"' EXIT

E1=9093BBCA-39BC-40D2-859F-17E1FC18B726
ST1=00000008-0000-0000-0000-000000000001
TOKEN=STORE-BENCH-ADMIN   # admin: privileged, LOJA CENTRO
EAN=7895000123452         # store product 12345
BOX=17895000000050        # the box of store product 5
month_start=$(date +%Y%m01)  # the report routes take yyyymmdd
today=$(date +%Y%m%d)

# label|method|path|form body|auth-token header (1 = the bench token)
routes=(
  "jobs getgeocolaborador|POST|/zelto/jobs/getgeocolaborador|token=$TOKEN|"
  "jobs GetDesempenhoVenda6Mes|POST|/zelto/jobs/GetDesempenhoVenda6Mes|token=$TOKEN|"
  "jobs GetDesempenhoMetaLoja|POST|/zelto/jobs/GetDesempenhoMetaLoja|token=$TOKEN|"
  "jobs GetMetaLojas|POST|/zelto/jobs/GetMetaLojas|token=$TOKEN|"
  "jobs GetMetaSemanaLoja|POST|/zelto/jobs/GetMetaSemanaLoja|token=$TOKEN|"
  "jobs GetVendaVendaDiaDia|POST|/zelto/jobs/GetVendaVendaDiaDia|token=$TOKEN|"
  "jobs getmaxvendaoperador|POST|/zelto/jobs/getmaxvendaoperador|token=$TOKEN|"
  "jobs getcampeaometavenda|POST|/zelto/jobs/getcampeaometavenda|token=$TOKEN&empresa_id=$E1|"
  "jobs getdesempenhomixmroduto|POST|/zelto/jobs/produto/getdesempenhomixmroduto|token=$TOKEN|"
  "jobs dashhome mes|POST|/zelto/jobs/dashhome|token=$TOKEN&empresa_id=$E1&periodo=mes|"
  "jobs dashhome dia|POST|/zelto/jobs/dashhome|token=$TOKEN&empresa_id=$E1&periodo=dia|"
  "jobs produto/consulta EAN|POST|/zelto/jobs/produto/consulta|token=$TOKEN&codigoNome=$EAN|"
  "jobs produto/consulta box|POST|/zelto/jobs/produto/consulta|token=$TOKEN&codigoNome=$BOX|"
  "jobs produto/consulta COLA|POST|/zelto/jobs/produto/consulta|token=$TOKEN&codigoNome=COLA|"
  "jobs produto/precosalterados|POST|/zelto/jobs/produto/precosalterados|token=$TOKEN|"
  "jobs preco|GET|/zelto/jobs/preco?token=$TOKEN||"
  "jobs estoque|GET|/zelto/jobs/estoque?token=$TOKEN||"
  "jobs produto/lista|POST|/zelto/jobs/produto/lista|categoria_id=&token=$TOKEN|"
  "jobs pessoa|GET|/zelto/jobs/pessoa?token=$TOKEN||"
  "prevenda listaprodutos EAN|GET|/zelto/prevenda/listaprodutos?busca=$EAN||1"
  "prevenda listaprodutos ZIMBRO|GET|/zelto/prevenda/listaprodutos?busca=ZIMBRO||1"
  "prevenda pedidos|GET|/zelto/prevenda/pedidos||1"
  "prevenda produtos|GET|/zelto/prevenda/produtos||1"
  "core prevenda|GET|/zelto/core/prevenda||"
  "core estoque|GET|/zelto/core/estoque/$E1/$ST1||"
  "core produtoempresa|GET|/zelto/core/produtoempresa/$E1||"
  "core relatorionfe month|GET|/zelto/core/relatorionfe/$month_start/$today||"
  "restaurante produtos|GET|/zelto/restaurante/produtos||"
  "restaurante mesas|GET|/zelto/restaurante/mesas||"
  "secure monitorvendas|POST|/zelto/secure/monitorvendas||1"
  "secure monitor MES|GET|/zelto/secure/getmonitorvendasempresas/mes||1"
  "bridge gerarcarga/01|GET|/zelto/bridge/gerarcarga/01||"
)

# call METHOD PATH BODY HEADER OUT -> "seconds bytes status"
call() {
  local args=(-s -o "$5" -w '%{time_total} %{size_download} %{http_code}' --max-time 900
              -H 'Accept: text/html,application/json;q=0.9,*/*;q=0.8')
  [ "$1" = POST ] && args+=(-X POST -H 'Content-Type: application/x-www-form-urlencoded' --data-raw "$3")
  [ -n "$4" ] && args+=(-H "auth-token: $TOKEN")
  curl "${args[@]}" "http://127.0.0.1:$port$2"
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

rss_kb() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$service_pid/status"; }
# The service's peak RSS above idle (MB) while COMMAND runs, its output into OUT.
peak_above_idle() {  # OUT COMMAND...
  local idle out=$1
  shift
  idle=$(rss_kb VmRSS)
  echo 5 > "/proc/$service_pid/clear_refs"  # VmHWM starts again from the present RSS
  "$@" > "$out"
  echo $(( ($(rss_kb VmHWM) - idle) / 1024 ))
}

ensure_database() {  # NAME SCALE
  local have
  have=$(db sql -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '$1' AND table_name = 'produto'")
  if [ "${STORE_REGENERATE:-0}" = 1 ] || [ "$have" = 0 ] ||
     [ "$(db sql -N "$1" -e "SELECT COUNT(*) FROM produto")" -lt 1000 ]; then
    bash "$repo/bench/store/generate.sh" "$1" "$2"
  fi
  # The bench token: admin's, of today.
  db sql "$1" -e "INSERT INTO usuariosessaotoken (usuariosessaotoken_id, usuario_id, aplicativo, versao, login, maquina,
      conn_id, datahoralogin, flagwebservice, flagpersistente)
    VALUES ('$TOKEN', '00000003-0000-0000-0000-000000000001', 'ZeltoWebToken', '0', 'ANA ADMIN', '', 0, NOW(), '1', '1')
    ON DUPLICATE KEY UPDATE datahoralogin = NOW()"
}

free_port() {
  local p
  for p in $(seq 18900 19100); do
    timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$p" 2>/dev/null || { echo "$p"; return; }
  done
  echo "run: no free port" >&2; exit 1
}

start_service() {  # DATABASE
  port=$(free_port)
  ZELTO_BUILD_DIR=$build ZELTO_RUN_DIR=$work/run ZELTO_PORT=$port ZELTO_DATABASE=$1 \
    bash "$repo/scripts/serve.sh" > "$work/serve.out" 2>&1 &
  service_pid=$!  # serve.sh execs the service
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/zelto/jobs/inicio" && return 0
    sleep 0.2
  done
  echo "run: the service did not start on $1"; cat "$work/serve.out"; exit 1
}

# The statements the service sent while COMMAND ran, NUL-separated, into FILE.
capture_sql() {  # FILE COMMAND...
  local file=$1
  shift
  db sql -e "SET GLOBAL general_log = 0; TRUNCATE TABLE mysql.general_log; SET GLOBAL log_output = 'TABLE';
             SET GLOBAL general_log = 1"
  "$@"
  db sql -e "SET GLOBAL general_log = 0"
  # Only what reads: the statements that start with SELECT or WITH.
  db sql -N --raw -e "SET SESSION group_concat_max_len = 1073741824;
      SELECT GROUP_CONCAT(CONVERT(argument USING latin1) ORDER BY event_time SEPARATOR '\\0') FROM mysql.general_log
      WHERE command_type IN ('Query', 'Execute') AND user_host LIKE 'zelto%'
        AND CONVERT(argument USING latin1) REGEXP '^[[:space:](]*(select|with)[[:space:]]'" | head -c -1 > "$file"
  [ "$(head -c 4 "$file")" != NULL ] || : > "$file"
}

at_once() {  # N METHOD PATH BODY -> ms until the last of N calls at once is answered
  local start end i pids=()
  start=$(date +%s%N)
  for i in $(seq 1 "$1"); do
    call "$2" "$3" "$4" "" "$work/at_once.$i" > "$work/at_once.$i.w" &
    pids+=($!)
  done
  wait "${pids[@]}"
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

bench_variant() {  # DATABASE TAG
  local database=$1 tag=$2 line label method path body header times t out
  start_service "$database"
  for line in "${routes[@]}"; do
    IFS='|' read -r label method path body header <<< "$line"
    [[ -n "${STORE_ROUTES:-}" && ! "$label" =~ $STORE_ROUTES ]] && continue
    key=$(tr ' /' '__' <<< "$label")
    out=$work/$tag.$key.body
    capture_sql "$work/$tag.$key.sql" call "$method" "$path" "$body" "$header" "$out" > "$work/$tag.$key.first"
    times=()
    if [[ "$label" == *gerarcarga* ]]; then
      # The load package: its time and the service's peak RSS above idle.
      peak_above_idle "$work/$tag.$key.one" call "$method" "$path" "$body" "$header" "$out" > "$work/$tag.$key.rss"
      read -r t bytes status < "$work/$tag.$key.one" || true  # no line end after curl's figures
      times+=("$t")
      for _ in 1 2; do read -r t bytes status <<< "$(call "$method" "$path" "$body" "$header" "$out")"; times+=("$t"); done
    else
      for _ in 1 2 3 4 5; do read -r t bytes status <<< "$(call "$method" "$path" "$body" "$header" "$out")"; times+=("$t"); done
    fi
    ms=$(awk -v s="$(median "${times[@]}")" 'BEGIN {printf "%.1f", s * 1000}')
    raw="-"
    if [ -s "$work/$tag.$key.sql" ]; then
      raw=$("$replay" "$database" "$work/$tag.$key.sql" 5 2> "$work/$tag.$key.rawerr" | awk '{print $1 " (" $3 " stmt)"}') ||
        raw="failed"
    fi
    printf '%s|%s|%s|%s|%s\n' "$label" "$ms" "$bytes" "$status" "$raw" >> "$work/$tag.results"
    printf '  %-32s %9s ms %10s B  HTTP %s  raw %s  %s\n' "$label" "$ms" "$bytes" "$status" "$raw" \
      "$(head -c 60 "$out" | tr -c '[:print:]' ' ')" >&2
  done
  if [[ -z "${STORE_ROUTES:-}" ]]; then
    peak_above_idle "$work/$tag.dash8" at_once 8 POST /zelto/jobs/dashhome "token=$TOKEN&empresa_id=$E1&periodo=mes" \
      > "$work/$tag.dash8.rss"
    peak_above_idle "$work/$tag.list20" at_once 20 POST /zelto/jobs/produto/lista "categoria_id=&token=$TOKEN" \
      > "$work/$tag.list20.rss"
    printf '  8 x dashhome mes at once: %s ms (peak RSS +%s MB); 20 x produto/lista at once: %s ms (peak RSS +%s MB)\n' \
      "$(cat "$work/$tag.dash8")" "$(cat "$work/$tag.dash8.rss")" "$(cat "$work/$tag.list20")" \
      "$(cat "$work/$tag.list20.rss")" >&2
  fi
  stop_service
}

ensure_database zelto_store 1
ensure_database zelto_store_half 0.5
echo "full store (zelto_store):" >&2
bench_variant zelto_store full
echo "half store (zelto_store_half):" >&2
bench_variant zelto_store_half half

echo
printf '%-32s %10s %10s %11s %18s %18s\n' route "full ms" "half ms" "answer B" "raw full ms" "raw half ms"
while IFS='|' read -r label ms bytes status raw; do
  IFS='|' read -r _ hms hbytes hstatus hraw < <(grep -F "$label|" "$work/half.results" | head -n 1) || true
  note=""
  [ "$status" = 200 ] || note=" (HTTP $status)"
  printf '%-32s %10s %10s %11s %18s %18s%s\n' "$label" "$ms" "${hms:--}" "$bytes" "$raw" "${hraw:--}" "$note"
done < "$work/full.results"
if [[ -z "${STORE_ROUTES:-}" ]]; then
  for tag in full half; do
    printf '%s: 8 x dashhome mes at once %s ms (peak RSS +%s MB); 20 x produto/lista at once %s ms (peak RSS +%s MB); gerarcarga/01 peak RSS +%s MB\n' \
      "$tag" "$(cat "$work/$tag.dash8")" "$(cat "$work/$tag.dash8.rss")" "$(cat "$work/$tag.list20")" \
      "$(cat "$work/$tag.list20.rss")" "$(cat "$work/$tag.bridge_gerarcarga_01.rss" 2>/dev/null || echo -)"
  done
fi
