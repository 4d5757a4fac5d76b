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
# A record of its own for this test's places, whatever the build holds.
export TVX_INSTALL_RECORDS=$work/records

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
left=$(find "$work/stage" -mindepth 1)
[ -z "$left" ] || fail "the staged uninstall left" "$left"
echo "ok: the staged uninstall removed the staged files and folders only"

"$script" uninstall "$build" "$prefix" > /dev/null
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
record=$(grep -l "^prefix $prefix\$" "$TVX_INSTALL_RECORDS"/*)
echo "victim" > "$work/victim"
echo "file $work/victim" >> "$record"
if out=$("$script" uninstall "$build" "$prefix" 2>&1); then
  fail "an uninstall ran on a record naming a file outside the prefix" "$out"
fi
[ -f "$work/victim" ] && [ -f "$prefix/bin/tvx" ] ||
  fail "a refused uninstall removed something" "$out"
echo "ok: a record naming a path outside its prefix is refused, nothing removed"
