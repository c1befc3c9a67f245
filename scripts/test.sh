#!/usr/bin/env bash
# Builds everything and runs every test: the build with warnings as errors, the
# validation of the desktop entry and the metainfo, the Debian package (built,
# installed, checked and removed again; KVX_PACKAGE=0 leaves it out), the format
# check, a short run of each fuzz target (so that they keep building), then the
# whole suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (KVX_SANITIZED=0 leaves that second build out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# What software centres and menus read, as the installation writes it.
validate_desktop_files() {
    local staged
    staged=$(mktemp -d)
    DESTDIR="$staged" cmake --install build --prefix /usr/local >/dev/null
    desktop-file-validate "$staged"/usr/local/share/applications/*.desktop
    appstreamcli validate --no-net "$staged"/usr/local/share/metainfo/*.metainfo.xml
    rm -rf "$staged"
    echo "desktop entry and metainfo: valid"
}

# The Debian package: built with the distribution's hardening flags, installed
# with apt, checked by lintian, started by a user other than root, then removed.
check_package() {
    local cflags ldflags deb
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    rm -f build-package/*.deb
    CXXFLAGS="$cflags" LDFLAGS="$ldflags" cmake -S . -B build-package -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DKVX_STATIC_KVX=OFF -DKVX_FIRST_START_MARKER=OFF -DKVX_WARNINGS_AS_ERRORS=OFF \
        -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCHMARKS=OFF
    cmake --build build-package
    (cd build-package && cpack -G DEB)
    deb=$(ls build-package/*.deb)
    dpkg-deb --info "$deb"
    lintian --fail-on error "$deb"

    DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
    local status=0
    check_installed_package || status=$?
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y kvx-divaderar
    [ "$status" = 0 ] || return "$status"
    echo "package: built, installed, kvx converts, kvx-divaderar starts, removed"
}

# Runs in a condition, where `set -e` does not stop at a failure: each step says
# what failed itself.
check_installed_package() {
    local result status=0
    result=$(kvx 12 Foot Metre) || { echo "kvx failed"; return 1; }
    [ "$result" = 3.6576 ] || { echo "kvx 12 Foot Metre printed '$result'"; return 1; }

    # The window program of the package, started by an ordinary user: it shows
    # its language picker and runs until timeout ends it (124); an exit of its
    # own before then is a failed start.
    id kvxtest >/dev/null 2>&1 || useradd -m kvxtest || return 1
    runuser -u kvxtest -- env -i HOME=/home/kvxtest PATH=/usr/bin:/bin \
        QT_QPA_PLATFORM=offscreen timeout 10 kvx-divaderar || status=$?
    [ "$status" = 124 ] || { echo "kvx-divaderar ended with $status before the timeout"; return 1; }
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

validate_desktop_files
if [ "${KVX_PACKAGE:-1}" != 0 ]; then
    check_package
fi

scripts/check-format.sh

# The fuzz targets build on their own with clang; a few thousand inputs each show
# that they still build and run, the long runs are for a developer's machine.
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja
cmake --build build-fuzz
build-fuzz/expression_fuzzer -runs=20000 -max_len=512
build-fuzz/definitions_fuzzer -runs=20000 -max_len=8192
build-fuzz/symbols_fuzzer -runs=20000 -max_len=4096
build-fuzz/request_fuzzer -runs=20000 -max_len=256
build-fuzz/history_rows_fuzzer -runs=20000 -max_len=1024
build-fuzz/imf_rates_fuzzer -runs=20000 -max_len=8192
build-fuzz/un_rates_fuzzer -runs=20000 -max_len=8192
build-fuzz/rates_file_fuzzer -runs=20000 -max_len=4096

if [ "${KVX_SANITIZED:-1}" != 0 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKVX_SANITIZE=ON -DKVX_BUILD_BENCHMARKS=OFF
    cmake --build build-sanitize
    # tests/lsan.supp names the leaks of system libraries that are not ours.
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
fi
