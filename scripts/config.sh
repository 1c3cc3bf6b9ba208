#!/usr/bin/env bash
# Settings of a program folder's Config.ini.
#
#   scripts/config.sh password [FOLDER]   asks for the database password (or
#       reads the first line of standard input when that is not a terminal)
#       and stores it encoded as SENHA of section DADOS in FOLDER/Config.ini
#       (default: build/run, or $ZELTO_RUN_DIR), as the service reads it.
#   scripts/config.sh encode              reads a password from standard input
#       and prints its encoded form, as it is written after "SENHA=".
#
# The encoding is the program's: each character combined by exclusive or with
# the key, cycled, except where the two are equal. The key is
# ZELTO_DB_PASSWORD_KEY, else the first line of senha.key in the folder, else
# the program's own, as the service finds it. The encoding hides the password
# from a glance, no more: Config.ini is written anew readable by its owner
# only, keeping the owner it had (the service's own user, once installed).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

die() { echo "config: $*" >&2; exit 1; }

password_key() {
  local folder=$1 line=''
  if [ -n "${ZELTO_DB_PASSWORD_KEY:-}" ]; then printf '%s' "$ZELTO_DB_PASSWORD_KEY"; return; fi
  if [ -f "$folder/senha.key" ]; then
    IFS= read -r line < "$folder/senha.key" || true
    line=${line%$'\r'}
    line=$(printf '%s' "$line" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
  fi
  printf '%s' "${line:-Q-RUVNO}"
}

encode() {
  local text=$1 key=$2 out='' i c k ch
  for ((i = 0; i < ${#text}; i++)); do
    c=$(LC_ALL=C printf '%d' "'${text:i:1}")
    k=$(LC_ALL=C printf '%d' "'${key:i%${#key}:1}")
    ((c >= 32 && c <= 126)) || die "the database password must be printable ASCII"
    ((k >= 32 && k <= 126)) || die "the password key must be printable ASCII"
    if ((c == k)); then
      out+=${text:i:1}
    else
      printf -v ch "\\x$(printf %02x $((c ^ k)))"
      out+=$ch
    fi
  done
  # Config.ini keeps one value a line; its reader trims blanks around a value
  # and takes away one pair of double quotes around it, so such a value is
  # written inside double quotes.
  [[ "$out" == *$'\r'* || "$out" == *$'\n'* ]] &&
    die "this password cannot be stored in Config.ini (its encoded form would hold a line break); choose another"
  if [[ "$out" == [$' \t']* || "$out" == *[$' \t'] || ("$out" == '"'* && "$out" == *'"') ]]; then
    out="\"$out\""
  fi
  printf '%s' "$out"
}

read_password() {
  local first second
  if [ -t 0 ]; then
    IFS= read -rsp "Database password: " first; echo >&2
    IFS= read -rsp "Again: " second; echo >&2
    [ "$first" = "$second" ] || die "the two passwords differ"
  else
    IFS= read -r first || [ -n "$first" ] || die "no password on standard input"
  fi
  printf '%s' "${first%$'\r'}"
}

# Replaces (or adds) SENHA in section DADOS, keeping every other line as it is.
store_password() {
  local folder=${1%/} ini password encoded new
  ini=$folder/Config.ini
  [ -d "$folder" ] || die "$folder is not a folder"
  password=$(read_password)
  encoded=$(encode "$password" "$(password_key "$folder")")
  new=$folder/.Config.ini.new
  rm -f "$new"
  (
    umask 077
    touch "$ini.tmp-probe" 2>/dev/null && rm -f "$ini.tmp-probe" || die "cannot write into $folder"
    ENCODED=$encoded awk '
      BEGIN { value = ENVIRON["ENCODED"]; done = 0 }
      function put() { printf "SENHA=%s\r\n", value; done = 1 }
      {
        line = $0; sub(/\r$/, "", line)
        plain = line; gsub(/^[ \t]+|[ \t]+$/, "", plain)
        if (plain ~ /^\[/) {
          if (in_dados && !done) put()
          name = plain; sub(/^\[[ \t]*/, "", name); sub(/[ \t]*\].*$/, "", name)
          in_dados = (toupper(name) == "DADOS")
        } else if (in_dados && !done && toupper(plain) ~ /^SENHA[ \t]*=/) {
          put(); next
        } else if (in_dados && done && toupper(plain) ~ /^SENHA[ \t]*=/) {
          next
        }
        printf "%s\r\n", line
      }
      END {
        if (!done) {
          if (!in_dados) printf "\r\n[DADOS]\r\n"
          put()
        }
      }' "$( [ -f "$ini" ] && echo "$ini" || echo /dev/null )" > "$new"
  )
  if [ -f "$ini" ]; then
    chown --reference="$ini" "$new" 2>/dev/null || true
  fi
  mv -f "$new" "$ini"
  echo "config: the database password is stored in $ini"
}

case "${1:-}" in
  password) store_password "${2:-${ZELTO_RUN_DIR:-${ZELTO_BUILD_DIR:-$repo/build}/run}}" ;;
  encode)
    password=$(read_password)
    encode "$password" "$(password_key "${ZELTO_RUN_DIR:-${ZELTO_BUILD_DIR:-$repo/build}/run}")" ;;
  *) sed -n '2,16p' "$0"; exit 2 ;;
esac
