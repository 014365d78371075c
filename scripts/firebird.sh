#!/usr/bin/env bash
# The local Firebird 3 server for the converter, without systemd.
#
#   firebird.sh start            start the server unless one is running (one that this script
#                                did not start is reused without a word); with a server that
#                                this script starts, first set SYSDBA's password to the one
#                                chosen when the server was installed (see sysdba_password)
#   firebird.sh stop             stop the server that `start` started (by its PID); a server
#                                that was already running is left alone, and so is one that
#                                an earlier `start` started (each `start` is paired with a `stop`)
#   firebird.sh status           say whether a server runs
#   firebird.sh create-db DIR    create DIR/data/DAT.FDB (an empty work table, and an empty
#                                copy DAT.FDB.empty beside it) from
#                                converter/db/schema.sql with the embedded engine, owned by
#                                the caller; no server and no root needed. As root, the
#                                server's group may write it too where it can reach the folder
#   firebird.sh server-settings FILE [DATABASE]
#                                give the running server the programs' own user (SORANIX,
#                                rights on the work table only) and write FILE, a database.ini
#                                for server mode with that user's login, readable by its owner
#                                (with DATABASE, the absolute path of the work database)
#
# Needs root for start, stop and server-settings (the server runs as the user firebird).
# Passwords are never committed: SYSDBA's is the one Debian's package keeps in
# /etc/firebird/3.0/SYSDBA.password (setup.sh generates it before the install), the
# programs' user's is generated on first use into /etc/soranix/server-user.password;
# both files are root's, mode 0600, and passwords travel through stdin or the environment.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
schema="$root/converter/db/schema.sql"

FB_USER=firebird
RUN_DIR=/run/firebird3.0
PID_FILE=$RUN_DIR/firebird.pid
# Written only when this script started the server: "<fbguard pid> <firebird pid>".
STARTED_FILE=$RUN_DIR/started-by-soranix
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
LOCK_DIR=/tmp/firebird
PORT=3050
DEBIAN_SYSDBA_FILE=/etc/firebird/3.0/SYSDBA.password
SORANIX_ETC=/etc/soranix
SYSDBA_FILE=$SORANIX_ETC/sysdba.password
APP_USER=SORANIX
APP_PASSWORD_FILE=$SORANIX_ETC/server-user.password

die() { echo "firebird.sh: $*" >&2; exit 1; }
say() { echo "firebird.sh: $*"; }

need_root() {
  [ "$(id -u)" -eq 0 ] || die "$1 needs root (the server runs as the user $FB_USER)"
}

# PIDs of the processes whose command name is $1, one a line (from /proc: no procps needed).
pids_named() {
  local comm_file pid
  for comm_file in /proc/[0-9]*/comm; do
    pid=${comm_file#/proc/}
    pid=${pid%/comm}
    [ "$(cat "$comm_file" 2>/dev/null)" = "$1" ] && echo "$pid"
  done
  return 0
}

# The first PID of the processes named $1, or nothing; no pipe, so no SIGPIPE under pipefail.
first_pid_named() {
  local pids
  pids=$(pids_named "$1")
  echo "${pids%%$'\n'*}"
}

# Holds a lock on the start/stop counter until the script ends, so that two runs never
# read and rewrite it at once (and one never stops a server the other still counts on).
lock_counter() {
  local file=$RUN_DIR/soranix-counter.lock
  mkdir -p "$RUN_DIR" 2>/dev/null || true
  # A user who may not write there cannot change the counter either.
  [ -w "$file" ] || { [ ! -e "$file" ] && [ -w "$RUN_DIR" ]; } || return 0
  exec 9>>"$file"
  flock 9
}

server_running() {
  [ -n "$(pids_named fbguard)$(pids_named firebird)" ]
}

# True while the process $1 runs and is still the program $2 (a PID may be reused).
alive() { [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }

# Waits up to $3 tenths of a second for the process $1 (program $2) to end.
wait_gone() {
  local i
  for ((i = 0; i < $3; i++)); do
    alive "$1" "$2" || return 0
    sleep 0.1
  done
  ! alive "$1" "$2"
}

port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null
}

as_fb_user() {
  runuser -u "$FB_USER" -- "$@"
}

# SQL text literal: single quotes doubled.
sql_quote() { printf "'%s'" "${1//\'/\'\'}"; }

# SYSDBA's password: the one Debian's package wrote when it was installed, else the one
# setup.sh generated for that install.
sysdba_password() {
  local value=""
  if [ -r "$DEBIAN_SYSDBA_FILE" ]; then
    value=$(sed -n "s/^ISC_PASSWORD=//p" "$DEBIAN_SYSDBA_FILE" | head -n 1 | tr -d "\"'\r")
  fi
  if [ -z "$value" ] && [ -r "$SYSDBA_FILE" ]; then
    value=$(head -n 1 "$SYSDBA_FILE" | tr -d '\r')
  fi
  [ -n "$value" ] || die "no SYSDBA password in $DEBIAN_SYSDBA_FILE or $SYSDBA_FILE: run scripts/setup.sh as root"
  printf '%s' "$value"
}

# Prints the password kept in the file $1, generating it first when the file is missing.
# A new file appears whole (written aside, then linked), so that two callers at once
# end up with the same password.
kept_password() {
  local file=$1 tmp
  if [ ! -s "$file" ]; then
    mkdir -p "$(dirname "$file")"
    chmod 0755 "$(dirname "$file")"
    tmp=$(mktemp "$file.XXXXXX")
    chmod 0600 "$tmp"
    openssl rand -hex 16 >"$tmp"
    ln "$tmp" "$file" 2>/dev/null || true
    rm -f "$tmp"
  fi
  head -n 1 "$file" | tr -d '\r'
}

# With the server stopped: SYSDBA's password becomes the one chosen at install. isql-fb opens
# the security database directly (embedded) as the server's user, so the files it touches keep
# their owner; the password goes through stdin, never the command line.
set_sysdba_password() {
  local password
  password=$(sysdba_password)
  [ -f "$SECURITY_DB" ] || die "$SECURITY_DB is missing: is firebird3.0-server installed?"
  printf 'CREATE OR ALTER USER SYSDBA PASSWORD %s USING PLUGIN Srp;\nCOMMIT;\n' "$(sql_quote "$password")" |
    as_fb_user isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null ||
    die "could not set the SYSDBA password in $SECURITY_DB"
}

# Whether the running server accepts SYSDBA with its password. The password goes through
# the environment (ISC_PASSWORD), never the command line.
login_accepted() {
  ISC_USER=SYSDBA ISC_PASSWORD=$(sysdba_password) \
    fbsvcmgr "localhost/$PORT:service_mgr" -info_server_version >/dev/null 2>&1
}

cmd_start() {
  lock_counter
  if server_running; then
    login_accepted ||
      die "a Firebird server is running but refuses SYSDBA with the password of $DEBIAN_SYSDBA_FILE;" \
        "stop that server (it was not started by this script) and run 'firebird.sh start' again to set the password"
    local guard server users
    if [ -f "$STARTED_FILE" ] && read -r guard server users <"$STARTED_FILE" && alive "$guard" fbguard; then
      # Started by an earlier `start`: one more user, so the matching `stop` leaves it running.
      echo "$guard $server $((${users:-1} + 1))" >"$STARTED_FILE"
      say "the server that an earlier start started is reused"
    else
      # Someone else's server (the system's, another tool's) is used as it is, without a word.
      rm -f "$STARTED_FILE"
    fi
    return 0
  fi
  need_root start
  [ -x /usr/sbin/fbguard ] || die "/usr/sbin/fbguard not found: install firebird3.0-server"
  id "$FB_USER" >/dev/null 2>&1 || die "no user $FB_USER: install firebird3.0-server"

  mkdir -p "$RUN_DIR" "$LOCK_DIR"
  chown "$FB_USER:$FB_USER" "$RUN_DIR" "$LOCK_DIR"
  chmod 0770 "$RUN_DIR" "$LOCK_DIR"
  # Lock files left by programs that opened databases directly as root would keep the
  # server out of those databases.
  chown -R "$FB_USER:$FB_USER" "$LOCK_DIR"
  rm -f "$PID_FILE" "$STARTED_FILE"

  set_sysdba_password

  runuser -u "$FB_USER" -- /usr/sbin/fbguard -daemon -forever -pidfile "$PID_FILE"

  local i guard="" server=""
  for ((i = 0; i < 100; i++)); do
    guard=$(first_pid_named fbguard)
    server=$(first_pid_named firebird)
    if [ -n "$guard" ] && [ -n "$server" ] && port_open; then
      echo "$guard $server 1" >"$STARTED_FILE"
      login_accepted || { stop_server "$guard" "$server"; die "the server refuses SYSDBA with the configured password"; }
      say "server started (fbguard $guard, firebird $server)"
      return 0
    fi
    sleep 0.1
  done
  stop_server "$guard" "$server"
  die "the server did not start listening on port $PORT; see /var/log/firebird/firebird3.0.log"
}

# Stops the guardian $1 and the server $2 by their PIDs.
stop_server() {
  local guard=$1 server=$2
  # The guardian first, or it would start a new server at once.
  if alive "$guard" fbguard; then
    kill -TERM "$guard" 2>/dev/null || true
    wait_gone "$guard" fbguard 100 || kill -KILL "$guard" 2>/dev/null || true
  fi
  if alive "$server" firebird; then
    kill -TERM "$server" 2>/dev/null || true
    wait_gone "$server" firebird 150 || kill -KILL "$server" 2>/dev/null || true
  fi
  wait_gone "$server" firebird 50 || die "firebird $server did not end"
  rm -f "$STARTED_FILE" "$PID_FILE"
}

cmd_stop() {
  local guard server users
  lock_counter
  if [ ! -f "$STARTED_FILE" ] || ! read -r guard server users <"$STARTED_FILE"; then
    server_running && say "the running server was not started by this script; left running"
    return 0
  fi
  users=${users:-1}
  if [ "$users" -gt 1 ]; then
    echo "$guard $server $((users - 1))" >"$STARTED_FILE"
    say "the server is still used by an earlier start; left running"
    return 0
  fi
  stop_server "$guard" "$server"
  say "server stopped"
}

cmd_status() {
  if server_running; then
    say "running (fbguard $(pids_named fbguard | tr '\n' ' ')firebird $(pids_named firebird | tr '\n' ' '))"
  else
    say "not running"
    return 3
  fi
}

cmd_create_db() {
  local bin_dir=${1:-}
  [ -n "$bin_dir" ] || die "usage: firebird.sh create-db DIR"
  [ -f "$schema" ] || die "$schema is missing"
  command -v isql-fb >/dev/null || die "isql-fb not found: install firebird3.0-utils"
  mkdir -p "$bin_dir/data"
  local data_dir file lock
  data_dir=$(cd "$bin_dir/data" && pwd)
  file="$data_dir/DAT.FDB"
  rm -f "$file" "$file.empty"
  # Created by the embedded engine in this process, as the caller: no server, and the file
  # belongs to whoever runs the programs. Its lock files go to a folder of its own, so
  # that none made by root stand in the way of the server or of another user.
  lock=$(mktemp -d)
  # shellcheck disable=SC2064 # the folder's name is fixed now; the trap runs after this function
  trap "rm -rf '$lock'" EXIT
  {
    echo "SET SQL DIALECT 1;"
    echo "CREATE DATABASE $(sql_quote "$file") PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;"
    cat "$schema"
  } | FIREBIRD_LOCK=$lock isql-fb -q -bail -user SYSDBA >/dev/null || die "could not create $file"
  # The work table is scratch, rebuilt from the source file at every conversion run:
  # writes need not wait for the disk.
  FIREBIRD_LOCK=$lock gfix -write async -user SYSDBA "$file" || die "could not switch $file to asynchronous writes"
  rm -rf "$lock"
  chmod 0600 "$file"
  share_with_server "$data_dir" "$file"
  # The empty copy that the end of an embedded run puts in the work database's place.
  cp -p "$file" "$file.empty"
  say "created $file"
}

# Server mode: as root, the server's group may write the database and its folder, where
# the server can reach them (every folder above must be searchable). The embedded default
# needs none of this.
share_with_server() {
  local data_dir=$1 file=$2
  [ "$(id -u)" -eq 0 ] && id "$FB_USER" >/dev/null 2>&1 || return 0
  chgrp "$FB_USER" "$data_dir" "$file"
  chmod 0775 "$data_dir"
  chmod 0660 "$file"
  as_fb_user test -w "$data_dir" ||
    say "note: the server cannot reach $data_dir (a folder above it is private); the embedded engine can"
}

# Creates or updates the programs' own server user; rights come from the work table's
# GRANT (converter/db/schema.sql). The server refuses remote access to its security
# database, so the statement runs in a scratch database of its own, dropped at once.
# SYSDBA's password goes through the environment, the user's through stdin.
ensure_app_user() {
  local password=$1 scratch status=0
  scratch=$(mktemp -d)
  chgrp "$FB_USER" "$scratch"
  chmod 0770 "$scratch"
  {
    echo "CREATE DATABASE $(sql_quote "localhost/$PORT:$scratch/users.fdb");"
    echo "CREATE OR ALTER USER $APP_USER PASSWORD $(sql_quote "$password") USING PLUGIN Srp;"
    echo "COMMIT;"
    echo "DROP DATABASE;"
  } | ISC_USER=SYSDBA ISC_PASSWORD=$(sysdba_password) isql-fb -q -bail >/dev/null || status=$?
  rm -rf "$scratch"
  [ "$status" -eq 0 ] || die "could not create the user $APP_USER on the server"
}

cmd_server_settings() {
  local target=${1:-} database=${2:-} password tmp
  [ -n "$target" ] || die "usage: firebird.sh server-settings FILE [DATABASE]"
  need_root server-settings
  server_running || die "no Firebird server is running: run 'firebird.sh start' first"
  password=$(kept_password "$APP_PASSWORD_FILE")
  [ -n "$password" ] || die "$APP_PASSWORD_FILE is empty"
  ensure_app_user "$password"
  mkdir -p "$(dirname "$target")"
  tmp=$(mktemp "$target.XXXXXX")
  chmod 0600 "$tmp"
  {
    echo "; Server mode, written by scripts/firebird.sh server-settings; readable by its owner only."
    echo "[login]"
    echo "user=$APP_USER"
    echo "password=$password"
    echo "[engine]"
    echo "mode=server"
    [ -z "$database" ] || echo "database=$database"
  } >"$tmp"
  mv -f "$tmp" "$target"
  say "wrote $target (user $APP_USER)"
}

case "${1:-}" in
  start) cmd_start ;;
  stop) cmd_stop ;;
  status) cmd_status ;;
  create-db) cmd_create_db "${2:-}" ;;
  server-settings) cmd_server_settings "${2:-}" "${3:-}" ;;
  *)
    echo "usage: firebird.sh start|stop|status|create-db DIR|server-settings FILE [DATABASE]" >&2
    exit 2
    ;;
esac
