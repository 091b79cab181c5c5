#!/usr/bin/env bash
# Runs the README's multi-user set-up on this machine as written and checks
# that a storekeeper (an ordinary user in the group korvel) can use it: the
# database exists where a first start looks for it, the installation settings
# give the password, and the server lets that user in. Needs root (or sudo)
# and is part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The README's commands.
$SUDO scripts/setup-site.sh
if ! $SUDO test -e /var/korvel/storage.gdb; then
  admin=$(mktemp); chmod 600 "$admin"
  trap 'rm -f "$admin"' EXIT
  # A random administrator password: this database serves the check only.
  head -c 18 /dev/urandom | base64 > "$admin"
  $SUDO build/scripts/korvel-mkdb localhost:/var/korvel/storage.gdb --schema sql/schema.sql \
      --admin-password-file "$admin" --user SYSDBA --password-file /etc/korvel/sysdba-password
fi

# A storekeeper.
user=korvel-check
id "$user" >/dev/null 2>&1 || $SUDO useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
$SUDO usermod -aG korvel "$user"
$SUDO runuser -u "$user" -- bash -eu -o pipefail -c '
  test -e /var/korvel/storage.gdb || { echo "a first start would not find /var/korvel/storage.gdb" >&2; exit 1; }
  if test -r /var/korvel/storage.gdb; then echo "the database file is open to users" >&2; exit 1; fi
  password=$(sed -n "s/^PASSWORD=//p" /etc/korvel/defaults.ini)
  test -n "$password" || { echo "no PASSWORD in /etc/korvel/defaults.ini" >&2; exit 1; }
  users=$(echo "SELECT COUNT(*) FROM TUSERS;" |
          isql-fb -q -user SYSDBA -password "$password" localhost:/var/korvel/storage.gdb | tr -dc 0-9)
  test "${users:-0}" -ge 1 || { echo "no user rows in the site database" >&2; exit 1; }
'
echo "A többfelhasználós beállítás rendben."
