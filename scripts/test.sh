#!/usr/bin/env bash
# Installs what the tests need, builds, starts a Firebird server on 127.0.0.1
# for the end-to-end tests, runs every test with CTest and stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh --tests
scripts/build.sh -DKORVEL_SERVER_TESTS=ON

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The server's SYSDBA password is the one the package set at installation.
# shellcheck disable=SC1091
. <($SUDO cat /etc/firebird/3.0/SYSDBA.password)
export KORVEL_TEST_USER="${ISC_USER:-SYSDBA}" KORVEL_TEST_PASSWORD="${ISC_PASSWORD:-}"
unset ISC_USER ISC_PASSWORD

started=""
stop_server() {
  if [ -n "$started" ]; then
    $SUDO pkill -x fbguard || true
    $SUDO pkill -x firebird || true
  fi
}
trap stop_server EXIT

if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  $SUDO mkdir -p /run/firebird3.0
  $SUDO chown firebird:firebird /run/firebird3.0
  $SUDO runuser -u firebird -- /usr/sbin/fbguard -daemon -forever
  started=1
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
    sleep 0.2
  done
fi

# The README's multi-user set-up, run as written.
scripts/site-check.sh

# The demo set-up under a home folder whose name has accented letters.
demo_home=$(mktemp -d /tmp/korvel-józsef-raktár-ő.XXXXXX)
KORVEL_ADMIN_PASSWORD=demo env -u DISPLAY -u WAYLAND_DISPLAY HOME="$demo_home" scripts/demo.sh
test -f "$demo_home/.korvel/demo.fdb" && test -f "$demo_home/.korvel/korvel.ini"
rm -rf "$demo_home"

ctest --test-dir build --output-on-failure -j"$(nproc)"
