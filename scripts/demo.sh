#!/usr/bin/env bash
# Sets up Korvel on this machine with an embedded demo database and starts it.
#
# The administrator ("tellam") password of the new demo database is an
# installation setting: it is taken from KORVEL_ADMIN_PASSWORD, else from the
# first line of /etc/korvel/admin-password, else asked for here.
#
# The program starts in Hungarian (hu_HU.UTF-8: dates, day and month names),
# whatever the locale of the shell; the locale is generated when missing.
# Only the program and the database creator are built (in KORVEL_BUILD_DIR
# when set, else build/).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${KORVEL_BUILD_DIR:-build}
case $build in /*) ;; *) build="$top/$build" ;; esac

scripts/install-packages.sh
scripts/hungarian-locale.sh
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvel korvel-mkdb

progdir="$HOME/.korvel"
mkdir -p "$progdir/temp"

# The embedded engine keeps its lock files in /tmp/firebird, which Debian's
# package leaves to the group firebird: another user gets a lock directory of
# their own (the demo database is theirs alone).
if [ "$(id -u)" -ne 0 ] && [ -z "${FIREBIRD_LOCK:-}" ] && ! [ -w /tmp/firebird ] && [ -e /tmp/firebird ]; then
  export FIREBIRD_LOCK="$progdir/firebird-lock"
  mkdir -p "$FIREBIRD_LOCK"
fi
database="$progdir/demo.fdb"
config="$progdir/korvel.ini"

# korvel-mkdb builds the database beside its place and renames it into place
# only when complete: a database there is a complete one. A run that was
# interrupted left none, and this one makes it (what the interrupted one
# left beside it, korvel-mkdb clears away). One that an earlier version left
# half-made in place (no users, or tables missing) is moved aside, never
# deleted, and a new one is made.
if [ -f "$database" ]; then
  checked=0
  "$build"/scripts/korvel-mkdb --check "$database" >/dev/null 2>&1 || checked=$?
  if [ "$checked" -eq 3 ]; then
    aside="$database.old"
    n=2
    while [ -e "$aside" ]; do aside="$database.old.$n"; n=$((n + 1)); done
    mv "$database" "$aside"
    echo "A demó adatbázis félkész volt (egy korábbi, megszakított létrehozás maradványa): félretéve $aside" \
         "néven, és most újat készítünk."
  fi
fi
if [ ! -f "$database" ]; then
  password="${KORVEL_ADMIN_PASSWORD:-}"
  if [ -z "$password" ] && [ -r /etc/korvel/admin-password ]; then
    password=$(head -n 1 /etc/korvel/admin-password)
  fi
  if [ -z "$password" ] && [ ! -t 0 ]; then
    echo "Adja meg az adminisztrátor jelszavát a KORVEL_ADMIN_PASSWORD változóban." >&2
    exit 1
  fi
  while [ -z "$password" ]; do
    read -r -s -p "Az adminisztrátor (tellam) jelszava a demó adatbázisban: " password; echo
    [ -n "$password" ] || echo "A jelszó nem lehet üres; adja meg újra." >&2
  done
  secret=$(mktemp); chmod 600 "$secret"
  trap 'rm -f "$secret"' EXIT
  printf '%s\n' "$password" > "$secret"
  "$build"/scripts/korvel-mkdb "$database" --schema sql/schema.sql --admin-password-file "$secret" \
      --demo sql/demo.sql
  rm -f "$secret"
  echo "Demó adatbázis: $database"
fi

if [ ! -f "$config" ]; then
  umask 077
  cat > "$config" <<INI
[Database]
DATABASE=$database
USERNAME=SYSDBA
PASSWORD=
ADMIN=1
[Defaults]
TEMPPATH=$progdir/temp
FONTNAME=Helvetica
FONTSIZE=10
SKIN=7
BARKODSTARTPOS=1
BARKODENDPOS=13
INI
  echo "Konfiguráció: $config"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "A demó adatbázis és a beállítások készen állnak, de a program ablakos, és itt nincs grafikus kijelző" \
       "(DISPLAY). Indítsa el újra ezt a parancsot egy grafikus munkamenet termináljában (vagy ssh -X" \
       "kapcsolaton át): $top/scripts/demo.sh" >&2
  exit 0
fi
export LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8
unset LANGUAGE
exec "$build/app/korvel" korvel.ini
