#!/usr/bin/env bash
# Builds the Debian package build-package/sentrel_<version>_<arch>.deb with CPack: the
# three programs, the menu entry, the icon, the AppStream metainfo, the user guide and
# the manual pages, installed under /usr. Its dependencies are read from the binaries
# (dpkg-shlibdeps), not typed by hand.
#   ./package.sh           build the package
#   ./package.sh --check   build it, then check its file list (packaging/files.txt),
#                          lintian, desktop-file-validate and appstreamcli validate
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

check=0
for arg in "$@"; do
    case "$arg" in
        --check) check=1 ;;
        -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
        *) echo "Unknown option: $arg" >&2; exit 1 ;;
    esac
done

# dpkg-dev computes the dependencies; CPack finds the binaries to read with file.
tools=(dpkg-dev file)
[ "$check" -eq 1 ] && tools+=(lintian desktop-file-utils appstream)
sentrel_install_packages "${tools[@]}"

dir=build-package
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Debian's hardening flags, all of them (fortified functions, stack protector, read-only
# relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSENTREL_BUILD_TESTS=OFF -DSENTREL_BUILD_BENCH=OFF "${launcher[@]}" \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
rm -f "$dir"/sentrel_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/sentrel_*.deb)
echo "Built $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
[ "$check" -eq 0 ] && exit 0

echo "-- file list"
if ! diff -u packaging/files.txt <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort); then
    echo "The package's files differ from packaging/files.txt (- expected, + packaged)." >&2
    exit 1
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"

echo "-- desktop-file-validate"
desktop-file-validate "$unpacked/usr/share/applications/sentrel.desktop"

echo "-- appstreamcli validate"
if command -v appstreamcli >/dev/null 2>&1; then
    # The component is called "sentrel", like the package and the desktop entry: the
    # project owns no domain to name it in reverse-DNS form, which is only a warning.
    appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
        "$unpacked/usr/share/metainfo/sentrel.metainfo.xml"
else
    echo "skipped: appstreamcli is not installed"
fi

echo "-- lintian"
# Errors fail the check; warnings and notes are shown.
lintian --fail-on error --display-info "$deb"
echo "The package passed its checks."
