#!/usr/bin/env bash
# The local Firebird 3 server for the converter, without systemd.
#
#   firebird.sh start            start the server unless one is running; with a server that
#                                this script starts, first set SYSDBA's password to the one
#                                in converter/db/database.ini
#   firebird.sh stop             stop the server that `start` started (by its PID); a server
#                                that was already running is left alone, and so is one that
#                                an earlier `start` started (each `start` is paired with a `stop`)
#   firebird.sh status           say whether a server runs
#   firebird.sh create-db DIR    create DIR/data/DAT.FDB (an empty work table) from
#                                converter/db/schema.sql, writable for the server's user
#
# Needs root for start, stop and create-db (the server runs as the user firebird).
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

configured() { "$here/dbsettings.sh" "$1"; }

# With the server stopped: SYSDBA's password becomes the configured one. isql-fb opens the
# security database directly (embedded) as the server's user, so the files it touches keep
# their owner; the password goes through stdin, never the command line.
set_sysdba_password() {
  local password
  password=$(configured password)
  [ -n "$password" ] || die "no password in converter/db/database.ini"
  [ -f "$SECURITY_DB" ] || die "$SECURITY_DB is missing: is firebird3.0-server installed?"
  printf 'CREATE OR ALTER USER SYSDBA PASSWORD %s USING PLUGIN Srp;\nCOMMIT;\n' "$(sql_quote "$password")" |
    as_fb_user isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null ||
    die "could not set the SYSDBA password in $SECURITY_DB"
}

# Whether the running server accepts SYSDBA with the configured password. The password
# goes through the environment (ISC_PASSWORD), never the command line.
login_accepted() {
  ISC_USER=SYSDBA ISC_PASSWORD=$(configured password) \
    fbsvcmgr "localhost/$PORT:service_mgr" -info_server_version >/dev/null 2>&1
}

cmd_start() {
  if server_running; then
    login_accepted ||
      die "a Firebird server is running but refuses SYSDBA with the password of converter/db/database.ini;" \
        "stop that server (it was not started by this script) and run 'firebird.sh start' again to set the password"
    local guard server users
    if read -r guard server users <"$STARTED_FILE" 2>/dev/null && alive "$guard" fbguard; then
      # Started by an earlier `start`: one more user, so the matching `stop` leaves it running.
      echo "$guard $server $((${users:-1} + 1))" >"$STARTED_FILE"
    else
      rm -f "$STARTED_FILE"
    fi
    say "a Firebird server is already running; it is reused"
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
    guard=$(pids_named fbguard | head -n 1)
    server=$(pids_named firebird | head -n 1)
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
  need_root create-db
  mkdir -p "$bin_dir/data"
  local data_dir file
  data_dir=$(cd "$bin_dir/data" && pwd)
  file="$data_dir/DAT.FDB"
  # The server writes the database and its folder through the group; the programs'
  # other files there stay readable for everyone.
  chgrp "$FB_USER" "$data_dir"
  chmod 0775 "$data_dir"
  as_fb_user test -w "$data_dir" ||
    die "the user $FB_USER cannot write $data_dir: every folder above it must be searchable (o+x)"

  rm -f "$file"
  # Created directly by the server's user (no server needed), so it owns the file.
  {
    echo "SET SQL DIALECT 1;"
    echo "CREATE DATABASE $(sql_quote "$file") PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;"
    cat "$schema"
  } | as_fb_user isql-fb -q -bail -user SYSDBA >/dev/null || die "could not create $file"
  # The work table is scratch, rebuilt from the source file at every conversion run:
  # writes need not wait for the disk.
  as_fb_user gfix -write async -user SYSDBA "$file" || die "could not switch $file to asynchronous writes"
  chown "$FB_USER:$FB_USER" "$file"
  chmod 0660 "$file"
  say "created $file"
}

case "${1:-}" in
  start) cmd_start ;;
  stop) cmd_stop ;;
  status) cmd_status ;;
  create-db) cmd_create_db "${2:-}" ;;
  *)
    echo "usage: firebird.sh start|stop|status|create-db DIR" >&2
    exit 2
    ;;
esac
