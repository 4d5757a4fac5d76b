#!/usr/bin/env bash
# make install and make uninstall in a scratch prefix, as scripts/install.sh
# does them: a staged install (DESTDIR) beside a real one, each uninstalled
# on its own; the folders an install made go once empty, and a folder that
# holds anything else stays; a record that names another place is refused.
set -euo pipefail
script=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf 'FAILED %s:\n%s\n' "$1" "${2:-}"; exit 1; }
# The files an install puts in place, below the prefix.
files="bin/tvx share/man/man1/tvx.1.gz share/bash-completion/completions/tvx
share/doc/tvx/copyright share/doc/tvx/changelog.gz share/lintian/overrides/tvx"
record_of() { printf '%s/share/tvx/install-record' "$1"; }

prefix=$work/real
mkdir -p "$prefix/share/doc"
echo "not tvx's" > "$prefix/share/doc/other"
"$script" install "$build" "$prefix" > /dev/null
DESTDIR=$work/stage "$script" install "$build" "$prefix" > /dev/null
for file in $files; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
  [ -f "$work/stage$prefix/$file" ] || fail "not staged: $file"
done
echo "ok: installed, and staged under DESTDIR"

DESTDIR=$work/stage "$script" uninstall "$build" "$prefix" > /dev/null
for file in $files; do
  [ -f "$prefix/$file" ] || fail "the staged uninstall removed the real $file"
done
# The staging folder, which the install made, goes too.
left=$(find "$work/stage" 2> /dev/null || true)
[ -z "$left" ] || fail "the staged uninstall left" "$left"
echo "ok: the staged uninstall removed the staged files and folders only"

# As after make clean, or from a fresh clone: the record is beside the files.
"$script" uninstall "$work/no-build" "$prefix" > /dev/null
left=$(cd "$work" && find real | sort | tr '\n' ' ')
[ "$left" = "real real/share real/share/doc real/share/doc/other " ] ||
  fail "the uninstall left more or less than was there before" "$left"
echo "ok: the uninstall removed the files and the folders it made, no more"

if out=$("$script" uninstall "$build" "$prefix" 2>&1); then
  fail "a second uninstall succeeded" "$out"
fi
[[ $out == *"nothing installed"* ]] || fail "no reason given" "$out"
echo "ok: nothing left to uninstall is a failure"

# A record whose files lie outside its prefix removes nothing.
"$script" install "$build" "$prefix" > /dev/null
record=$(record_of "$prefix")
echo "victim" > "$work/victim"
echo "file $work/victim" >> "$record"
if out=$("$script" uninstall "$build" "$prefix" 2>&1); then
  fail "an uninstall ran on a record naming a file outside the prefix" "$out"
fi
[ -f "$work/victim" ] && [ -f "$prefix/bin/tvx" ] ||
  fail "a refused uninstall removed something" "$out"
echo "ok: a record naming a path outside its prefix is refused, nothing removed"

# The record of another place, put where this one's would be, removes
# nothing of that place.
"$script" uninstall "$build" "$prefix" > /dev/null 2>&1 || true
sed -i '/^file .*victim$/d' "$record"
"$script" uninstall "$build" "$prefix" > /dev/null
other=$prefix/local
"$script" install "$build" "$other" > /dev/null
mkdir -p "${record%/*}"
cp "$(record_of "$other")" "$record"
if out=$("$script" uninstall "$build" "$prefix" 2>&1); then
  fail "an uninstall ran on another place's record" "$out"
fi
[ -f "$other/bin/tvx" ] || fail "another place's files were removed" "$out"
echo "ok: the record of another place is refused"

# A place that may not be written is named before anything is built, with
# what to run instead: for a user without rights, or where nobody has them.
# The user runs a copy of the script in this test's own folder, which it may
# read wherever the checkout lies.
checker=$script unwritable=/proc/sys/tvx as_user=()
if command -v setpriv > /dev/null && [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  mkdir -p "$work/locked"
  cp "$script" "$work/install.sh"
  chmod 755 "$work/locked" "$work/install.sh"
  if setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$work/install.sh"; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    checker=$work/install.sh unwritable=$work/locked/prefix
  fi
fi
if out=$("${as_user[@]}" "$checker" check "$build" "$unwritable" 2>&1); then
  fail "a place that may not be written passed the check" "$out"
fi
[[ $out == *"sudo make install"* && $out == *PREFIX=* && $out == *DESTDIR=* ]] ||
  fail "no way on was named" "$out"
echo "ok: an unwritable place is named, with sudo, PREFIX and DESTDIR"
