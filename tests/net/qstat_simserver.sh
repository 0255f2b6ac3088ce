#!/usr/bin/env bash
# The public query tool qstat reads the practice server correctly: server name, map,
# player counts, every player and the rules, once from a one-datagram reply and once from
# a reply split over several datagrams (with a player's keys straddling two of them).
# What qstat reports is compared with the reply read straight off the socket.
#   qstat_simserver.sh path/to/sentrel-simserver
# Exit status 77 (a skip for ctest) only when quakestat is not installed.
set -euo pipefail
sim=${1:?usage: qstat_simserver.sh path/to/sentrel-simserver}
if ! command -v quakestat >/dev/null 2>&1; then
    echo "SKIP: quakestat (Debian package qstat) is not installed; ./test.sh installs it."
    exit 77
fi

work=$(mktemp -d)
pid=
stop_sim() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}
trap 'stop_sim; rm -rf "$work"' EXIT
fail() {
    echo "FAIL ($case): $*" >&2
    exit 1
}
tab=$(printf '\t')

# value KEY: the value of KEY in the reply read off the socket.
value() { awk -F'\t' -v k="$1" '$1 == k { print $2; exit }' "$work/pairs"; }

check() {
    case=$1
    local players=$2 min_parts=$3 max_parts=$4
    stop_sim
    "$sim" --console-port 0 --query-port 0 --static --players "$players" --max-players 64 \
        --seed 11 --name "Qstat Check" --map el_alamein >"$work/sim.out" 2>&1 &
    pid=$!
    local port=
    for _ in $(seq 100); do
        # The banner's last line ends with the map; only then is the port line whole.
        if grep -q '^  map ' "$work/sim.out"; then
            port=$(sed -n 's/.*status query (UDP) *127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.out")
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "the practice server did not start: $(cat "$work/sim.out")"
        sleep 0.1
    done
    [ -n "$port" ] || fail "the practice server printed no query port"

    # The reply as sent. Every datagram starts with a backslash and holds whole pairs, so
    # the datagrams read one after another still alternate key and value.
    timeout 1 bash -c "exec 3<>/dev/udp/127.0.0.1/$port; printf '%s' '\\status\\' >&3; cat <&3" \
        >"$work/raw" || true
    local parts
    parts=$(grep -o 'queryid\\[0-9]*\.[0-9]*' "$work/raw" | wc -l)
    [ "$parts" -ge "$min_parts" ] && [ "$parts" -le "$max_parts" ] ||
        fail "expected $min_parts to $max_parts datagrams, got $parts"
    if [ "$parts" -gt 1 ]; then
        # The key that opens each later datagram: anything but deaths_N (or the team
        # names) means a player's keys straddle two datagrams.
        grep -o 'queryid\\[0-9]*\.[0-9]*\\[a-z_]*' "$work/raw" | sed 's/.*\\//' |
            grep -qv -e '^deaths_$' -e '^teamname_$' -e '^$' ||
            fail "no player straddles two datagrams"
    fi
    tr '\\' '\n' <"$work/raw" | tail -n +2 | paste - - >"$work/pairs"
    [ "$(value numplayers)" = "$players" ] || fail "the reply says $(value numplayers) players"

    quakestat -gps "127.0.0.1:$port" -P -R -raw "$tab" >"$work/qstat" ||
        fail "quakestat failed"

    # Header: type, address, name, map, max players, players.
    IFS=$tab read -r type addr name map max num _ <"$work/qstat"
    [ "$type" = GPS ] || fail "qstat did not recognise the server: $(head -1 "$work/qstat")"
    [ "$addr" = "127.0.0.1:$port" ] || fail "address $addr"
    [ "$name" = "Qstat Check" ] || fail "name \"$name\""
    [ "$map" = "el alamein" ] || fail "map \"$map\""
    [ "$max" = 64 ] || fail "max players $max"
    [ "$num" = "$players" ] || fail "player count $num, expected $players"

    # Rules: every rule qstat shows has the value the server sent, and the server's rules
    # section (28 keys, number_of_rounds among them) is all there.
    sed -n 2p "$work/qstat" | tr '\t' '\n' | grep -v '^$' >"$work/rules"
    while IFS= read -r rule; do
        key=${rule%%=*}
        [ "$(value "$key")" = "${rule#*=}" ] || fail "rule $rule, the server sent $key=$(value "$key")"
    done <"$work/rules"
    for key in active_mods allied_team_ratio allow_nose_cam auto_balance_teams axis_team_ratio \
        bandwidth_choke_limit content_check cpu external_view free_camera game_start_delay \
        hit_indicator kickback kickback_on_splash name_tag_distance name_tag_distance_scope \
        number_of_rounds soldier_friendly_fire soldier_friendly_fire_on_splash spawn_delay \
        spawn_wave_time sv_punkbuster ticket_ratio time_limit tk_mode unpure_mods \
        vehicle_friendly_fire vehicle_friendly_fire_on_splash; do
        grep -q "^$key=" "$work/rules" || fail "qstat shows no rule $key"
    done
    [ "$(grep -c . "$work/rules")" -ge 48 ] || fail "only $(grep -c . "$work/rules") rules"

    # Players: name, kills (qstat's score column), ping and team of each real player.
    : >"$work/expected"
    for ((i = 0; i < players; i++)); do
        team=allied
        [ "$(value "team_$i")" = 1 ] && team=axis
        printf '%s\t%s\t%s\t%s\n' "$(value "playername_$i")" "$(value "kills_$i")" \
            "$(value "ping_$i")" "$team" >>"$work/expected"
    done
    tail -n +3 "$work/qstat" | grep -v '^$' | cut -f1-4 | sort >"$work/got"
    sort -o "$work/expected" "$work/expected"
    diff "$work/expected" "$work/got" >"$work/diff" ||
        fail "players differ (expected < > qstat):$(printf '\n')$(cat "$work/diff")"
    echo "ok ($case): $parts datagram(s), $players players, $(grep -c . "$work/rules") rules"
}

check "one datagram" 3 1 1
check "several datagrams" 40 3 6
stop_sim
echo "qstat reads the practice server correctly."
