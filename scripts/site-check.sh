#!/usr/bin/env bash
# Runs the README's multi-user set-up on this machine as written and checks
# that a storekeeper (an ordinary user in the group korvel) can use it: the
# database exists where a first start looks for it, a first start writes the
# site's login from the installation settings, and the program works with it
# (login, a goods receipt, the queries), while that database user cannot read
# another database, list the server's users or change any structure. A user
# outside the group is told to join it and starts after joining. Needs root
# (or sudo) and a build with the tests; part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
build=${KORVEL_BUILD_DIR:-build}

# The README's commands.
$SUDO env KORVEL_BUILD_DIR="$build" scripts/setup-site.sh
program_user=$($SUDO sed -n 's/^USERNAME=//p' /etc/korvel/defaults.ini)
if ! $SUDO test -e /var/korvel/storage.gdb; then
  admin=$(mktemp); chmod 600 "$admin"
  trap 'rm -f "$admin"' EXIT
  # A random administrator password: this database serves the check only.
  head -c 18 /dev/urandom | base64 > "$admin"
  $SUDO "$build"/scripts/korvel-mkdb localhost:/var/korvel/storage.gdb --schema sql/schema.sql \
      --admin-password-file "$admin" --user SYSDBA --password-file /etc/korvel/sysdba-password \
      --grant-to "$program_user"
else
  # A site database made before: its layout and the program user's rights.
  $SUDO "$build"/scripts/korvel-mkdb --upgrade localhost:/var/korvel/storage.gdb --schema sql/schema.sql \
      --user SYSDBA --password-file /etc/korvel/sysdba-password --grant-to "$program_user"
fi
[ -x "$build"/tests/app/app_site_check ] || cmake --build "$build" --target app_site_check >/dev/null

# isql-fb as SYSDBA. The password goes from root's file into the environment
# of root's own shell and from there to isql-fb: never onto a command line,
# where the process list would show it (sudo keeps its arguments for the
# whole run).
# shellcheck disable=SC2016
sysdba_shell='export ISC_USER=SYSDBA ISC_PASSWORD; ISC_PASSWORD=$(head -n 1 /etc/korvel/sysdba-password); exec isql-fb -q "$@"'
sysdba_isql() {
  $SUDO bash -c "$sysdba_shell" sysdba_isql "$@"
}

# Another database on the same server, of another owner.
other=/var/korvel/site-check-other.fdb
$SUDO rm -f "$other"
sysdba_isql <<SQL
SET SQL DIALECT 1;
CREATE DATABASE 'localhost:$other';
CREATE TABLE TITOK (X INTEGER);
INSERT INTO TITOK VALUES (1);
COMMIT;
SQL

# A fresh home folder for a user; its path on stdout.
fresh_home() {
  local home
  home=$(mktemp -d /tmp/korvel-site-home.XXXXXX)
  $SUDO chown "$1" "$home"
  printf '%s' "$home"
}

# A storekeeper.
user=korvel-check
id "$user" >/dev/null 2>&1 || $SUDO useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
$SUDO usermod -aG korvel "$user"
home=$(fresh_home "$user")
new_database=/var/korvel/site-check-member.fdb
$SUDO rm -f "$new_database"
$SUDO runuser -u "$user" -- env OTHER="$other" NEW="$new_database" bash -eu -o pipefail -c '
  fail() { echo "$*" >&2; exit 1; }
  test -e /var/korvel/storage.gdb || fail "a first start would not find /var/korvel/storage.gdb"
  if test -r /var/korvel/storage.gdb; then fail "the database file is open to users"; fi
  if test -r /etc/korvel/sysdba-password; then fail "the SYSDBA password is open to users"; fi
  login=$(sed -n "s/^USERNAME=//p" /etc/korvel/defaults.ini)
  password=$(sed -n "s/^PASSWORD=//p" /etc/korvel/defaults.ini)
  test -n "$login" && test -n "$password" || fail "no USERNAME or PASSWORD in /etc/korvel/defaults.ini"
  test "${login^^}" != SYSDBA || fail "the site hands out SYSDBA"
  export ISC_USER="$login" ISC_PASSWORD="$password"
  sql() { isql-fb -q "$1" 2>&1; }
  users=$(echo "SELECT COUNT(*) FROM TUSERS;" | sql localhost:/var/korvel/storage.gdb | tr -dc 0-9)
  test "${users:-0}" -ge 1 || fail "no user rows in the site database"
  out=$(echo "SELECT X FROM TITOK;" | sql "localhost:$OTHER" || true)
  echo "$out" | grep -q "no permission for SELECT access" || fail "the database user reads another database ($out)"
  seen=$(echo "SELECT COUNT(*) FROM SEC\$USERS;" | sql localhost:/var/korvel/storage.gdb | tr -dc 0-9)
  test "$seen" = 1 || fail "the database user lists the server'"'"'s users ($seen)"
  for ddl in "CREATE TABLE KORVEL_CHECK (I INTEGER);" "DROP TABLE TUSERS;" "ALTER TABLE TUSERS ADD X INTEGER;" \
             "CREATE GENERATOR KORVEL_CHECK_GEN;" "CREATE USER KORVEL_CHECK_USER PASSWORD '"'"'x'"'"';" \
             "ALTER USER SYSDBA FIRSTNAME '"'"'korvel-check'"'"';"; do
    out=$(printf "%s\nCOMMIT;\n" "$ddl" | sql localhost:/var/korvel/storage.gdb || true)
    # (the record of another user is out of its sight: "record not found for user")
    echo "$out" | grep -Eqi "no permission|no privilege|record not found for user" ||
      fail "the database user ran: $ddl ($out)"
  done
  out=$(echo "CREATE DATABASE '"'"'localhost:$NEW'"'"';" | isql-fb -q 2>&1 || true)
  echo "$out" | grep -Eqi "no permission|no privilege" || fail "the database user created a database ($out)"
'
$SUDO runuser -u "$user" -- env HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$build"/tests/app/app_site_check --gtest_filter=SiteCheck.MemberStartsAndWorks
$SUDO grep -qx "USERNAME=$program_user" "$home/.korvel/korvel.ini"
$SUDO rm -rf "$home"

# A user outside the group: told to join, nothing written; after joining the start works.
outsider=korvel-outsider
id "$outsider" >/dev/null 2>&1 || $SUDO useradd --system --no-create-home --shell /usr/sbin/nologin "$outsider"
$SUDO gpasswd -d "$outsider" korvel >/dev/null 2>&1 || true
home=$(fresh_home "$outsider")
$SUDO runuser -u "$outsider" -- env HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$build"/tests/app/app_site_check --gtest_filter=SiteCheck.OutsideTheGroupIsToldToJoin
$SUDO usermod -aG korvel "$outsider"
$SUDO runuser -u "$outsider" -- env HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$build"/tests/app/app_site_check --gtest_filter=SiteCheck.MemberStartsAndWorks
$SUDO gpasswd -d "$outsider" korvel >/dev/null
$SUDO rm -rf "$home"

sysdba_isql "localhost:$other" <<<"DROP DATABASE;" || true
$SUDO rm -f "$other"
echo "A többfelhasználós beállítás rendben."
