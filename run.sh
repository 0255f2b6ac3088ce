#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program together with the practice
# server: a simulated game server on loopback, and the program in a folder of its own
# (.run/practice) whose profile "Practice" reaches it. Press "Start" to watch its players.
# The practice server stops when the program exits. Only these two programs are built
# here; ./test.sh builds the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sentrel_install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target sentrel sentrel-simserver

program=build/src/app/sentrel
simserver=build/tools/simserver/sentrel-simserver
folder=.run/practice
user=admin
password=practice
query_port=23000 # the program always queries this port

# The program keeps its profiles in its own folder: a copy of it in the practice folder
# leaves the profiles of build/src/app alone.
mkdir -p "$folder"
cp -f "$program" build/src/app/readme.txt build/src/app/readme.rtf "$folder/"
log="$folder/simserver.log"

# The practice server reads its password from a file only the owner can read: on its
# command line any local user could read it.
password_file="$folder/simserver.password"
rm -f "$password_file"
(
    umask 077
    printf '%s\n' "$password" >"$password_file"
)

sim_pid=
stop_simserver() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap stop_simserver EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the practice server on host with the given console port (0: any free one); true
# once it reports its map, false when it stopped (a port in use).
start_simserver() {
    local host=$1 console_port=$2
    "$simserver" --bind "$host" --console-port "$console_port" --query-port "$query_port" \
        --user "$user" --password-file "$password_file" --players 12 --hashes >"$log" 2>&1 &
    sim_pid=$!
    local tries
    for tries in $(seq 100); do
        grep -q '^  map ' "$log" 2>/dev/null && return 0
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    stop_simserver
    sim_pid=
    return 1
}

# The status query port is fixed, so another loopback address is tried when it is taken;
# the console port is the usual one when free.
host=
for candidate in 127.0.0.1 127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5; do
    if start_simserver "$candidate" 4711 || start_simserver "$candidate" 0; then
        host=$candidate
        break
    fi
done
if [ -z "$host" ]; then
    echo "The practice server could not start (see $log); port $query_port may be in use." >&2
    exit 1
fi
console_port=$(sed -n 's/^  console (TCP) *[0-9.]*:\([0-9]*\).*/\1/p' "$log")
echo "Practice server on $host (console port $console_port, status query port $query_port);"
echo "its log: $log. The profile \"Practice\" reaches it: press Start."

# The profile file and sentrel.ini, in the program's text record format (the password
# is stored in clear, as in every profile, so only the owner may read the files).
record() { printf '"%s"\r\n' "$1"; }
(
    umask 077
    {
        record "$host"
        record "$user"
        record "$password"
        record 10 # refresh seconds
        record 10 # kick delay
        record "$console_port"
        record "Teamkilling"
        record $'for TeamKilling!!!\r\n'
        record "Vehicle Whore"
        record $'Please Don\'t Shoot your \r\nTeammates Vehicles!!!\r\n'
        record "Obscene Language"
        record $'Please Watch Your Language!!!\r\n'
        printf '0\r\n' # auto messages off
        record 10      # auto-message cycle minutes
        record 14567   # game port
    } >"$folder/Practice.cfg"
    record "Practice.cfg" >"$folder/sentrel.ini"
)

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$folder/sentrel" || status=$?
elif command -v xvfb-run >/dev/null 2>&1; then
    echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Starting the program on a virtual display (xvfb-run); its window is not visible here." >&2
    xvfb-run -a "$folder/sentrel" || status=$?
else
    echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run ./run.sh from a desktop session (or install xvfb for a virtual display)." >&2
    status=1
fi
exit "$status"
