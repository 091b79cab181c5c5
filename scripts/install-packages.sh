#!/usr/bin/env bash
# Installs the Debian 12 packages Korvel needs to build and run.
#   scripts/install-packages.sh          build and run (embedded database)
#   scripts/install-packages.sh --server also the Firebird server (a multi-user site)
#   scripts/install-packages.sh --tests  also what the tests need (local Firebird server, Xvfb)
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(build-essential cmake qt6-base-dev libgl-dev firebird-dev libfbclient2 firebird3.0-server-core
          firebird3.0-utils libcrypt-dev zlib1g-dev fonts-dejavu-core qt6-translations-l10n locales)
if [ "${1:-}" = "--server" ]; then
  packages+=(firebird3.0-server)
fi
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libgmock-dev firebird3.0-server xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  # The server package would ask for a SYSDBA password and try to start a service: neither is wanted here.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
