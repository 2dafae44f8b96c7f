#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite: once in the normal build, once
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), then every fuzzer briefly.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh --tests
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
# Build folders may move between machines and checkouts: let ccache match them anyway.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# The archive's tests on a server use a PostgreSQL server of their own, stopped at the end.
pg="$(mktemp -d /tmp/telvio-pg.XXXXXX)"
chmod 755 "$pg"
trap 'bash "$top/scripts/pg-server.sh" stop "$pg/server"; rm -rf "$pg"' EXIT
# Its tests stop and start it (pg-server.sh halt, resume). A server that cannot start fails the
# run, unless TELVIO_TEST_WITHOUT_SERVER=1 asks to skip its tests (they say why).
if TELVIO_TEST_POSTGRESQL="$(bash scripts/pg-server.sh start "$pg/server")"; then
    export TELVIO_TEST_POSTGRESQL TELVIO_TEST_POSTGRESQL_DIR="$pg/server"
    export TELVIO_TEST_POSTGRESQL_SCRIPT="$top/scripts/pg-server.sh"
elif [ "${TELVIO_TEST_WITHOUT_SERVER:-}" = 1 ]; then
    echo "warning: no PostgreSQL server for the tests; its tests are skipped" >&2
else
    echo "The PostgreSQL server for the tests did not start" >&2
    exit 1
fi

# The benchmarks are built and run by hand (bench/run-all); the tests do not need them.
bash scripts/build.sh build -DTELVIO_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
(cd build && ctest --output-on-failure --parallel "$jobs")

# Any sanitizer report fails the test that caused it. Leaks are checked; the only ones left out
# are listed, each with its reason, in the suppressions file.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The benchmarks run by hand in the normal build; sanitizing them as well buys nothing.
bash scripts/build.sh build-asan -DTELVIO_SANITIZE=ON -DTELVIO_BENCH=OFF
# Window tests wait on timers; a sanitized build is slower, so give each test more time.
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 300)

bash scripts/fuzz.sh --ci
