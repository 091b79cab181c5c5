#!/usr/bin/env bash
# Prepares this machine as a multi-user Korvel site (Debian 12, as root or with sudo):
#
#   - installs the packages (with the Firebird server) and builds the program;
#   - makes the Hungarian locale hu_HU.UTF-8 available;
#   - starts the Firebird server on this machine unless it is running;
#   - /var/korvel: the database folder, owned by the server's user "firebird",
#     who alone reads and writes the database files in it; everyone may look
#     into the folder (Korvel checks at a user's first start that
#     /var/korvel/storage.gdb exists), but the files are reached only through
#     the server ("localhost:/var/korvel/storage.gdb");
#   - the group "korvel": the users who run Korvel belong to it
#     (usermod -aG korvel NAME; it counts from their next login);
#   - the program's own server user KORVEL: a plain Firebird user, no
#     administrator, with a random password; korvel-mkdb --grant-to KORVEL
#     gives it the rights the program needs on the site database and nothing
#     on any other database or on the server;
#   - /etc/korvel/defaults.ini (root:korvel, 0640): section [Database], keys
#     USERNAME (KORVEL) and PASSWORD, the login a user's first start writes
#     into ~/.korvel/<configuration>; readable by the group korvel only;
#   - /etc/korvel/sysdba-password (root, 0600): the server's SYSDBA password
#     on one line, for korvel-mkdb's --password-file; root's alone.
#
# The SYSDBA password is taken from /etc/firebird/3.0/SYSDBA.password (the
# Debian package sets it at installation). Running the script again keeps the
# program user's password (it is set again on the server from defaults.ini).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi

scripts/install-packages.sh --server
# The users' dates, day and month names in Hungarian (README: the users' locale).
scripts/hungarian-locale.sh
# The program and the database creator (in KORVEL_BUILD_DIR when set).
build=${KORVEL_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvel korvel-mkdb

# The server.
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  if [ -d /run/systemd/system ]; then
    systemctl enable --now firebird3.0
  else
    mkdir -p /run/firebird3.0
    chown firebird:firebird /run/firebird3.0
    runuser -u firebird -- /usr/sbin/fbguard -daemon -forever
  fi
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
    sleep 0.2
  done
fi

# The database folder.
install -d -o firebird -g firebird -m 0755 /var/korvel

# The users' group and the installation settings.
getent group korvel >/dev/null || groupadd --system korvel
# shellcheck disable=SC1091
sysdba_password=$(. /etc/firebird/3.0/SYSDBA.password && printf '%s' "${ISC_PASSWORD:-}")
if [ -z "$sysdba_password" ]; then
  echo "Nem található a Firebird SYSDBA jelszava: /etc/firebird/3.0/SYSDBA.password" >&2
  exit 1
fi
install -d -o root -g root -m 0755 /etc/korvel
umask 077

# The program's server user: its password is kept from an earlier run.
program_user=KORVEL
password=""
if [ -f /etc/korvel/defaults.ini ] && grep -qx "USERNAME=$program_user" /etc/korvel/defaults.ini; then
  password=$(sed -n 's/^PASSWORD=//p' /etc/korvel/defaults.ini | head -n 1)
fi
if ! printf '%s' "$password" | grep -qx '[A-Za-z0-9]\{24,\}'; then
  password=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9' | head -c 32)
fi
# gsec talks to the server's user manager; SYSDBA's password travels in the
# environment, the program user's on standard input (neither on a command line).
if ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" gsec -display "$program_user" | grep -qi "^$program_user "; then
  gsec_command="modify $program_user -pw $password -admin no"
else
  gsec_command="add $program_user -pw $password"
fi
printf '%s\nquit\n' "$gsec_command" | ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" gsec >/dev/null
if ! ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" gsec -display "$program_user" | grep -qi "^$program_user "; then
  echo "Nem sikerült létrehozni a Firebird-felhasználót: $program_user" >&2
  exit 1
fi

defaults=$(mktemp /etc/korvel/defaults.ini.XXXXXX)
printf '[Database]\nUSERNAME=%s\nPASSWORD=%s\n' "$program_user" "$password" > "$defaults"
chown root:korvel "$defaults"
chmod 0640 "$defaults"
mv -f "$defaults" /etc/korvel/defaults.ini
secret=$(mktemp /etc/korvel/sysdba-password.XXXXXX)
printf '%s\n' "$sysdba_password" > "$secret"
mv -f "$secret" /etc/korvel/sysdba-password

echo "Kész: /var/korvel, a $program_user adatbázis-felhasználó, /etc/korvel/defaults.ini (a korvel csoport olvashatja)."
echo "Új adatbázis: build/scripts/korvel-mkdb localhost:/var/korvel/storage.gdb --schema sql/schema.sql \\"
echo "    --admin-password-file FÁJL --user SYSDBA --password-file /etc/korvel/sysdba-password --grant-to $program_user"
echo "Meglévő adatbázis: build/scripts/korvel-mkdb --upgrade localhost:/var/korvel/storage.gdb --schema sql/schema.sql \\"
echo "    --user SYSDBA --password-file /etc/korvel/sysdba-password --grant-to $program_user"
echo "A Korvelt futtató felhasználók: usermod -aG korvel NÉV"
