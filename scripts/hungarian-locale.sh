#!/usr/bin/env bash
# Makes the Hungarian locale hu_HU.UTF-8 available on this machine (Debian 12):
# Korvel's dates, day and month names follow the locale it is started with,
# and a fresh system has only C.UTF-8. The locale is added to /etc/locale.gen,
# so that it stays when the locales package is updated, and generated.
# Needs root (or sudo) only when the locale is missing, and the package
# locales (scripts/install-packages.sh installs it).
set -euo pipefail

if locale -a 2>/dev/null | grep -qix 'hu_HU\.utf-\?8'; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if grep -qx '# *hu_HU\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
  $SUDO sed -i 's/^# *\(hu_HU\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
elif ! grep -qx 'hu_HU\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
  echo 'hu_HU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
fi
$SUDO locale-gen >/dev/null
if ! locale -a 2>/dev/null | grep -qix 'hu_HU\.utf-\?8'; then
  echo "Nem sikerült létrehozni a magyar nyelvi beállítást (hu_HU.UTF-8)." >&2
  exit 1
fi
