#!/usr/bin/env bash
# Makes a store-sized database: the demo store (db/schema.sql, db/functions.sql,
# db/demo.sql, as scripts/db.sh create loads it) grown by bench/store/store.sql.
#
#   bench/store/generate.sh [NAME [SCALE]]
#
# NAME defaults to zelto_store; SCALE 1 (default) is the full store (100,000
# products, 730 days of history), 0.5 half the catalogue and one year.
# The database goes to the private MariaDB of scripts/db.sh: this worktree's,
# or another folder's with ZELTO_DB_DIR=<worktree>/build/mariadb.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
name=${1:-zelto_store}
scale=${2:-1}
[[ "$scale" =~ ^(1|1\.0|0?\.[0-9]+)$ ]] || { echo "generate: SCALE is 1 or a fraction such as 0.5, not '$scale'" >&2; exit 2; }
db() { bash "$repo/scripts/db.sh" "$@"; }

start=$(date +%s.%N)
db create "$name" > /dev/null
loaded=$(date +%s.%N)
{ echo "SET @scale := $scale;"; cat "$repo/bench/store/store.sql"; } |
  db sql --init-command="SET SESSION sql_mode='NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION'" "$name"
db sql "$name" -e "ANALYZE TABLE produto, produtoresumo, produtoestoque, produtoempresa, produtotabelapreco,
  produtounidademedida, historicoprecoproduto, pessoa, movimentosaida, movimentosaidaproduto,
  movimentosaidapagamento, documentonfe, documentonfemovimento, movimentosaida_resumo_dia, metavenda, prevenda,
  prevendaproduto, pedido, pedidoproduto, deviceextrainfo, ocorrenciaproduto, ocorrenciaprodutoitem,
  cargahistorico, usuariosessaotoken" > /dev/null
done_at=$(date +%s.%N)
printf 'generate: database %s (scale %s) ready: demo loaded in %.1f s, grown in %.1f s\n' "$name" "$scale" \
  "$(echo "$loaded - $start" | bc)" "$(echo "$done_at - $loaded" | bc)"
