#!/usr/bin/env bash
# Prepares this machine as a multi-user Korvel site (Debian 12, as root or with sudo):
#
#   - installs the packages (with the Firebird server) and builds the program;
#   - starts the Firebird server on this machine unless it is running;
#   - /var/korvel: the database folder, owned by the server's user "firebird",
#     who alone reads and writes the database files in it; everyone may look
#     into the folder (Korvel checks at a user's first start that
#     /var/korvel/storage.gdb exists), but the files are reached only through
#     the server ("localhost:/var/korvel/storage.gdb");
#   - the group "korvel": the users who run Korvel belong to it
#     (usermod -aG korvel NAME; it counts from their next login);
#   - /etc/korvel/defaults.ini (root:korvel, 0640): section [Database], key
#     PASSWORD, the database password a user's first start writes into
#     ~/.korvel/<configuration>; readable by the group korvel only;
#   - /etc/korvel/sysdba-password (root, 0600): the same password on one line,
#     for korvel-mkdb's --password-file.
#
# The database password is the server's SYSDBA password, taken from
# /etc/firebird/3.0/SYSDBA.password (the Debian package sets it at installation).
# Running the script again changes nothing that is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi

scripts/install-packages.sh --server
# The program and the database creator.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvel korvel-mkdb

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
password=$(. /etc/firebird/3.0/SYSDBA.password && printf '%s' "${ISC_PASSWORD:-}")
if [ -z "$password" ]; then
  echo "Nem található a Firebird SYSDBA jelszava: /etc/firebird/3.0/SYSDBA.password" >&2
  exit 1
fi
install -d -o root -g root -m 0755 /etc/korvel
umask 077
defaults=$(mktemp /etc/korvel/defaults.ini.XXXXXX)
printf '[Database]\nPASSWORD=%s\n' "$password" > "$defaults"
chown root:korvel "$defaults"
chmod 0640 "$defaults"
mv -f "$defaults" /etc/korvel/defaults.ini
secret=$(mktemp /etc/korvel/sysdba-password.XXXXXX)
printf '%s\n' "$password" > "$secret"
mv -f "$secret" /etc/korvel/sysdba-password

echo "Kész: /var/korvel, /etc/korvel/defaults.ini (a korvel csoport olvashatja)."
echo "Új adatbázis: build/scripts/korvel-mkdb localhost:/var/korvel/storage.gdb --schema sql/schema.sql \\"
echo "    --admin-password-file FÁJL --user SYSDBA --password-file /etc/korvel/sysdba-password"
echo "A Korvelt futtató felhasználók: usermod -aG korvel NÉV"
