#!/usr/bin/env bash
# Every long option a program's --help names is described in its manual page, and the
# page names no option the program does not know.
#   man_options.sh <sentrel> <sentrel-cli> <sentrel-simserver> <folder of the pages>
set -euo pipefail
sentrel=$1 cli=$2 simserver=$3 pages=$4
status=0

options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }

check() {
    local page=$1 help=$2
    local documented
    # roff writes a hyphen in an option as \-.
    documented=$(sed 's/\\-/-/g' "$pages/$page" | options)
    if ! diff <(printf '%s\n' "$help" | options) <(printf '%s\n' "$documented"); then
        echo "$page and the programs' --help differ (< only in --help, > only in the page)" >&2
        status=1
    fi
}

export QT_QPA_PLATFORM=offscreen
check sentrel.1 "$("$sentrel" --help)"
check sentrel-cli.1 "$("$cli" --help; "$cli" console --help; "$cli" query --help; "$cli" history --help)"
check sentrel-simserver.1 "$("$simserver" --help)"
exit "$status"
