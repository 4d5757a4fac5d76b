#!/usr/bin/env bash
# Sources the bash completion and completes `tvx ga<Tab>` and `tvx games /`
# in a folder with an image in each letter case, a text file and a folder.
set -euo pipefail
completion=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch games.d64 GALAXY.D64 garden.txt gamma.D81 gala.zip gauge.d64.gz
mkdir gadgets

offers() { # words...: what the completion offers for the last one, sorted
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
           _tvx; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' _ "$completion" "$@"
}
expect() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED %s:\nexpected:\n%s\ngot:\n%s\n' "$1" "$2" "$3"
    exit 1
  fi
  echo "ok: $1"
}

expect "tvx ga" "$(printf 'GALAXY.D64\ngadgets/\ngala.zip\ngames.d64\ngamma.D81\ngauge.d64.gz')" "$(offers tvx ga)"
expect "tvx gad" "gadgets/" "$(offers tvx gad)"
expect "tvx gar: no text file" "" "$(offers tvx gar)"
expect "the switch" "/C" "$(offers tvx games /c | grep -x /C)"
expect "the switch from a lone /" "/C" "$(offers tvx games / | grep -x /C)"
# Completing leaves the shell's own options as they were.
bash -c 'source "$1"; COMP_WORDS=(tvx ga); COMP_CWORD=1; _tvx;
         shopt -q nocaseglob && exit 1; shopt -q nullglob && exit 1; exit 0' _ "$completion" ||
  { echo "FAILED: shell options changed"; exit 1; }
echo "ok: shell options kept"
