# Sourced by run.sh and test.sh: installs the Debian packages the project needs, once.
# A warm machine that has them all touches neither apt-get update nor apt-get install.

SENTREL_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qcoro-qt6-dev libqt6sql6-sqlite libqt6sql6-psql
    fonts-dejavu-core
    qstat
)
# Used when present: clang builds the fuzz targets.
SENTREL_OPTIONAL_PACKAGES=(clang)
# For the tests only: the PostgreSQL server the team-record tests start a cluster of.
# Without it those tests are skipped and everything else runs.
SENTREL_TEST_PACKAGES=(postgresql)

sentrel_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$pkg"
        fi
    done
}

sentrel_install_packages() {
    local missing
    mapfile -t missing < <(sentrel_missing_packages "${SENTREL_PACKAGES[@]}" "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and there is no sudo to install them: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}
