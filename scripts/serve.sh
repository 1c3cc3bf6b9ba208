#!/usr/bin/env bash
# Runs the service in the foreground from a program folder of its own
# (build/run, or $ZELTO_RUN_DIR), on the private MariaDB's database "zelto".
#
#   scripts/serve.sh            lays out the folder and serves until Ctrl+C
#
# The folder holds a copy of the executable, Config.ini (port $ZELTO_PORT,
# default 8999; section DADOS for the database on the port the private server
# really has, the password stored encoded as the service reads it
# (scripts/config.sh); readable by its owner only), the static web root
# "webapps/zelto" with the start page index.html and, in
# "services", the stand-in service manager, so that running here never
# installs a system service.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$repo/build}
run=${ZELTO_RUN_DIR:-$build/run}
port=${ZELTO_PORT:-8999}
database=${ZELTO_DATABASE:-zelto}
exe=$build/service/ZeltoWebServerSvc

if [ ! -x "$exe" ]; then
  echo "serve: $exe is not built (scripts/build.sh builds it)" >&2
  exit 1
fi
# Something else on the service's port would leave the service without it.
if timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
  echo "serve: port $port on 127.0.0.1 is taken by another program; set ZELTO_PORT to a free port" >&2
  exit 1
fi
settings=$(bash "$repo/scripts/db.sh" env)
for setting in $settings; do export "${setting?}"; done

mkdir -p "$run/services" "$run/webapps/zelto"
# Replaced by rename, so a copy that still runs keeps its file.
cp "$exe" "$run/.ZeltoWebServerSvc.new"
mv -f "$run/.ZeltoWebServerSvc.new" "$run/ZeltoWebServerSvc"

# Config.ini carries the database password, encoded rather than encrypted,
# so only its owner may read it. It is written anew under a mask that keeps
# everyone else out and renamed over the old one, which also takes away the
# open mode a file of an older run may have; a service that still runs
# reads either the old file or the new one whole.
stored_password=$(printf '%s\n' "$ZELTO_DB_PASSWORD" | ZELTO_RUN_DIR=$run bash "$repo/scripts/config.sh" encode)
rm -f "$run/.Config.ini.new"
(
  umask 077
  printf '[WEBSERVER]\r\nPORTA=%s\r\n\r\n[DADOS]\r\nHOST=%s\r\nPORTA=%s\r\nBANCO=%s\r\nUSER=%s\r\nSENHA=%s\r\n' \
    "$port" "$ZELTO_DB_HOST" "$ZELTO_DB_PORT" "$database" "$ZELTO_DB_USER" "$stored_password" \
    > "$run/.Config.ini.new"
)
mv -f "$run/.Config.ini.new" "$run/Config.ini"

# The start page. The server sends static pages as ISO-8859-1, so the page
# is plain ASCII and its accented letters are character references, which
# read the same under any character set. A page someone put in its place is
# kept; the pages older versions of this script wrote (UTF-8 text, garbled
# under that header) are replaced.
page=$run/webapps/zelto/index.html
is_old_start_page() {
  case $(sha256sum < "$1" | cut -d' ' -f1) in
    662643ea964f00ef370d2dae1442b92eab46f0f76eed75f0ec3beaa56298bedf) return 0 ;;
    300a412e75bc9a780241d9ebbfa3aa174ee1db1e2abf9b77071008f123bd84f3) return 0 ;;
  esac
  return 1
}
if [ ! -e "$page" ] || is_old_start_page "$page"; then
  cat > "$page" <<'HTML'
<!DOCTYPE html>
<html lang="pt-BR">
<head><title>Zelto</title></head>
<body>
<h1>Zelto</h1>
<p>O servi&ccedil;o web est&aacute; no ar. As rotas ficam em /zelto/ seguido do
prefixo do endpoint: restaurante, bridge, core, prevenda, secure e jobs.</p>
</body>
</html>
HTML
fi

export ZELTO_SERVICE_MANAGER_DIR=$run/services
if [ ! -e "$run/services/ZeltoWebServer.service" ]; then
  "$run/ZeltoWebServerSvc" /install /silent 2>/dev/null || true
fi

echo "serve: program folder $run (log files in $run/logWebService)"
echo "serve: open http://127.0.0.1:$port/zelto/index.html"
echo "serve: Ctrl+C stops the service"
exec "$run/ZeltoWebServerSvc" /run
