#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests; ctest starts it before the tests that need
# it and stops it after them (see cmake/SentrelTest.cmake).
#   pg-test-cluster.sh start STATE   creates a cluster in a new folder under /tmp, starts it
#   pg-test-cluster.sh stop STATE    stops it and removes its folder (nothing to do: no-op)
# STATE is a folder of the build tree. start writes STATE/cluster.env, one KEY=VALUE a line:
#   SENTREL_TEST_PG_DIR        the cluster's temporary folder
#   SENTREL_TEST_PG_SOCKET     the folder of its Unix socket
#   SENTREL_TEST_PG_HOST       127.0.0.1
#   SENTREL_TEST_PG_PORT       the TCP port (the socket's name carries it too)
#   SENTREL_TEST_PG_DATABASE   a database owned by the test role
#   SENTREL_TEST_PG_USER       the test role: it may log in and owns that database, no more
#   SENTREL_TEST_PG_SUPERUSER  a superuser, for what the tests set up around the program
#   SENTREL_TEST_PG_BIN        the server's programs (pg_ctl, psql)
#   PGPASSFILE                 both roles' passwords (mode 0600), as libpq reads them
# or, when there is no server to start, SENTREL_TEST_PG_SKIP with the reason; start then
# exits 77, which ctest shows as a skip.
# Every connection, on the socket as on TCP, logs in with a password (scram-sha-256). The
# passwords are random, written only to files readable by their owner, never on a command
# line or in a log. As root the server runs as the system user postgres, which Debian's
# package creates: PostgreSQL refuses to run as root.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop STATE-FOLDER" >&2
    exit 2
}
[ $# -eq 2 ] || usage
command=$1
if [ "$command" = stop ] && [ ! -d "$2" ]; then
    exit 0
fi
mkdir -p "$2"
state=$(cd "$2" && pwd)
env_file=$state/cluster.env
superuser=sentrel_super
test_role=sentrel_test
test_database=sentrel_test

# The developer's own PGHOST, PGPASSWORD, PGSERVICE and the like would steer psql elsewhere.
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep '^PG' || true)

# env_value KEY: KEY's value in the state file.
env_value() { sed -n "s/^$1=//p" "$env_file" 2>/dev/null | head -n 1; }

server_as=()
if [ "$(id -u)" -eq 0 ]; then
    server_as=(runuser -u postgres --)
fi

# A folder this script made, and only such a folder, is removed.
is_cluster_folder() {
    case $1 in
        /*/sentrel-pg.??????????) [ -d "$1" ] ;;
        *) return 1 ;;
    esac
}

# Whether process $1 runs; a zombie that its new parent has not yet reaped does not.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Stops the server of folder $1 (when it runs) and removes the folder. False when a server
# process is left over.
remove_cluster() {
    local dir=$1 bin=$2 pid=
    is_cluster_folder "$dir" || return 0
    local data=$dir/server/data
    if [ -f "$data/postmaster.pid" ]; then
        pid=$(head -n 1 "$data/postmaster.pid")
        # The data goes away anyway: no checkpoint, no waiting for clients.
        (cd / && "${server_as[@]}" "$bin/pg_ctl" -D "$data" -m immediate -w -t 30 stop) \
            >/dev/null 2>&1 || true
        if [ -n "$pid" ] && running "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
            local tries
            for tries in $(seq 50); do
                running "$pid" || break
                sleep 0.1
            done
        fi
    fi
    rm -rf "$dir"
    if [ -n "$pid" ] && running "$pid"; then
        echo "The PostgreSQL server of $dir (process $pid) is still running." >&2
        return 1
    fi
}

stop_cluster() {
    [ -f "$env_file" ] || return 0
    local dir bin
    dir=$(env_value SENTREL_TEST_PG_DIR)
    bin=$(env_value SENTREL_TEST_PG_BIN)
    rm -f "$env_file"
    [ -n "$dir" ] || return 0
    remove_cluster "$dir" "$bin"
}

skip() {
    printf 'SENTREL_TEST_PG_SKIP=%s\n' "$1" >"$env_file"
    echo "SKIP: $1"
    exit 77
}

# 24 letters and digits: nothing libpq's password file or SQL would need to escape.
random_password() { head -c 18 /dev/urandom | base64 | tr -d '+/=\n'; }

start_cluster() {
    # A cluster an interrupted run left behind.
    stop_cluster

    # The newest version; without any, the pattern itself, which has no initdb. Like dir
    # below, a global: the clean-up on failure may run after this function has returned.
    bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    if [ ! -x "$bin/initdb" ]; then
        skip "the PostgreSQL server is not installed (Debian package postgresql; ./test.sh installs it)"
    fi
    if [ "${#server_as[@]}" -gt 0 ] && ! id -u postgres >/dev/null 2>&1; then
        echo "Running as root, but there is no system user postgres to run the server as." >&2
        exit 1
    fi

    dir=$(mktemp -d /tmp/sentrel-pg.XXXXXXXXXX)
    trap 'remove_cluster "$dir" "$bin" || true' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Recorded at once, so that a start killed on the way (a ctest time-out) still leaves
    # the next start or stop what it needs to remove the cluster.
    printf 'SENTREL_TEST_PG_DIR=%s\nSENTREL_TEST_PG_BIN=%s\n' "$dir" "$bin" >"$env_file"
    # The server's user reaches its own folder through this one, and no other.
    chmod 0711 "$dir"
    local server=$dir/server data=$dir/server/data passfile=$dir/pgpass
    mkdir -m 0755 "$server"
    [ "${#server_as[@]}" -eq 0 ] || chown postgres: "$server"

    local super_password test_password
    super_password=$(random_password)
    test_password=$(random_password)
    (
        umask 077
        printf '*:*:*:%s:%s\n*:*:*:%s:%s\n' "$superuser" "$super_password" \
            "$test_role" "$test_password" >"$passfile"
        printf '%s\n' "$super_password" >"$server/superuser.pw"
    )
    [ "${#server_as[@]}" -eq 0 ] || chown postgres: "$server/superuser.pw"

    # The server's programs look up their own folder, which fails in a folder (the build
    # tree under /root) that their user may not enter.
    cd "$server"
    if ! "${server_as[@]}" "$bin/initdb" -D "$data" -U "$superuser" --pwfile="$server/superuser.pw" \
        --auth=scram-sha-256 --no-locale -E UTF8 --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        exit 1
    fi
    rm -f "$server/superuser.pw"
    # Loopback only; speed over durability, the data is thrown away.
    cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$server'
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 16MB
EOF

    # A free port, tried: another cluster may take the same one at the same moment.
    local port='' started=0 tries
    for tries in $(seq 20); do
        port=$((20000 + RANDOM % 40000))
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            continue # in use
        fi
        # Truncated, not replaced: the file belongs to the server's user.
        [ ! -f "$server/server.log" ] || : >"$server/server.log"
        if "${server_as[@]}" "$bin/pg_ctl" -D "$data" -l "$server/server.log" -o "-p $port" \
            -w -t 60 start >"$dir/pg_ctl.out" 2>&1; then
            started=1
            break
        fi
        if ! grep -q 'could not create any TCP/IP sockets' "$server/server.log"; then
            echo "The PostgreSQL server did not start:" >&2
            cat "$dir/pg_ctl.out" "$server/server.log" >&2 2>/dev/null || true
            exit 1
        fi
    done
    if [ "$started" -eq 0 ]; then
        echo "No free TCP port for the PostgreSQL server after $tries tries." >&2
        exit 1
    fi

    # The password goes in on psql's input, not its command line. A failing statement is
    # kept out of the server's log and masked in psql's message, which quote it (perhaps cut
    # short).
    local failure
    if ! failure=$(PGPASSFILE=$passfile "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$server" \
        -p "$port" -U "$superuser" -d postgres 2>&1 >/dev/null <<EOF
SET log_min_error_statement = panic;
CREATE ROLE $test_role LOGIN PASSWORD '$test_password';
CREATE DATABASE $test_database OWNER $test_role;
EOF
    ); then
        echo "Setting up the test role failed:" >&2
        sed "s/PASSWORD '[^' ]*/PASSWORD '********/" <<<"$failure" >&2
        exit 1
    fi

    cat >"$env_file.new" <<EOF
SENTREL_TEST_PG_DIR=$dir
SENTREL_TEST_PG_SOCKET=$server
SENTREL_TEST_PG_HOST=127.0.0.1
SENTREL_TEST_PG_PORT=$port
SENTREL_TEST_PG_DATABASE=$test_database
SENTREL_TEST_PG_USER=$test_role
SENTREL_TEST_PG_SUPERUSER=$superuser
SENTREL_TEST_PG_BIN=$bin
PGPASSFILE=$passfile
EOF
    mv "$env_file.new" "$env_file"
    trap - EXIT INT TERM
    echo "PostgreSQL $(basename "$(dirname "$bin")") test cluster in $dir: 127.0.0.1:$port and socket $server"
}

case $command in
    start) start_cluster ;;
    stop) stop_cluster ;;
    *) usage ;;
esac
