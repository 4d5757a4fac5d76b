#!/usr/bin/env bash
# `make install` and `make uninstall`. An install records, beside the files
# it put in place (PREFIX/share/tvx/install-record, under DESTDIR where one
# is given), those files and the folders it had to make; an uninstall of the
# same destination removes them, then those folders where they are empty,
# and nothing else. The record is found there after `make clean` and from
# a fresh clone alike. `check` says, before anything is built, whether the
# destination may be written, and what to run where it may not.
#
# usage: install.sh check|install|uninstall BUILD_DIR PREFIX   (DESTDIR from
# the environment, as make passes it)
set -euo pipefail

action=${1:?install or uninstall} build=${2:?build folder} prefix=${3:?prefix}
destdir=${DESTDIR:-}
case $prefix in
  /*) ;;
  *) echo "PREFIX must be an absolute path, not $prefix" >&2; exit 1 ;;
esac
# One spelling of each destination: no trailing slash, none doubled.
prefix=$(printf '%s' "$prefix" | tr -s /)
prefix=${prefix%/}
destdir=$(printf '%s' "$destdir" | tr -s /)
destdir=${destdir%/}
where="${destdir}${prefix:-/}"

# Beside what it records, where an uninstall of the same place looks.
record_path=$prefix/share/tvx/install-record
record=$destdir$record_path

# Whether a recorded path lies below the prefix, with no way out of it.
below_prefix() {
  case $1 in
    "$prefix"/*) ;;
    *) return 1 ;;
  esac
  case /$1/ in
    */../* | */./*) return 1 ;;
  esac
}

# Whether an install may have made folder `$1`: the prefix, what lies below
# it and, in a staging folder (DESTDIR), the prefix's own folders too; what
# lies above the prefix otherwise is no install's.
folder_of_install() {
  below_prefix "$1" || [ "$1" = "$prefix" ] && return 0
  [ -n "$destdir" ] && [ -n "$1" ] || return 1
  case $prefix/ in
    "$1"/*) return 0 ;;
  esac
  return 1
}

# Whether the destination may be written: the nearest folder of it that is
# there must be writable. Where it is not, what to run instead.
check() {
  local dir=$where
  while [ ! -e "$dir" ] && [ "$dir" != / ]; do
    dir=$(dirname "$dir")
  done
  [ -d "$dir" ] && [ -w "$dir" ] && return 0
  {
    echo "tvx would be installed in $where, and $dir may not be written here."
    echo "  - as root:                 sudo make install"
    echo "  - in a place of your own:  make install PREFIX=\$HOME/.local"
    echo "  - staged, for a package:   make install DESTDIR=/tmp/stage"
    echo "(make uninstall takes the same PREFIX and DESTDIR.)"
  } >&2
  exit 1
}

install() {
  [ -f "$build/cmake_install.cmake" ] || { echo "build first: make build" >&2; exit 1; }
  # The files this install puts in place, from an install into a scratch
  # folder, and the folders on their way that are not there yet.
  local plan=$build/install-plan
  rm -rf "$plan"
  DESTDIR=$plan cmake --install "$build" --prefix "${prefix:-/}" > /dev/null
  rm -rf "$plan"
  local files dirs=() path dir
  mapfile -t files < "$build/install_manifest.txt"
  files+=("$record_path")
  for path in "${files[@]}"; do
    below_prefix "$path" || { echo "refusing: $path is not below $prefix" >&2; exit 1; }
    dir=${path%/*}
    while [ -n "$dir" ] && folder_of_install "$dir" && [ ! -d "$destdir$dir" ]; do
      dirs+=("$dir")
      dir=${dir%/*}
    done
  done
  # A staging folder the install makes is its to remove, once empty.
  local made_stage=false
  [ -n "$destdir" ] && [ ! -d "$destdir" ] && made_stage=true
  DESTDIR=$destdir cmake --install "$build" --prefix "${prefix:-/}" --strip
  mkdir -p "${record%/*}"
  {
    printf 'destdir %s\nprefix %s\n' "$destdir" "$prefix"
    printf 'file %s\n' "${files[@]}"
    # Folders an earlier install into the same place made are still its.
    [ -f "$record" ] && grep -E '^(dir |stage made$)' "$record" || true
    [ ${#dirs[@]} -eq 0 ] || printf 'dir %s\n' "${dirs[@]}"
    ! $made_stage || echo "stage made"
  } | awk '!seen[$0]++' > "$record.new"
  mv "$record.new" "$record"
}

uninstall() {
  [ -f "$record" ] || { echo "nothing installed in $where (no $record)" >&2; exit 1; }
  local line files=() dirs=() path made_stage=false
  { IFS= read -r line && [ "$line" = "destdir $destdir" ] &&
    IFS= read -r line && [ "$line" = "prefix $prefix" ]; } < "$record" ||
    { echo "refusing: $record is not the record of $where" >&2; exit 1; }
  while IFS= read -r line; do
    case $line in
      "file "*) files+=("${line#file }") ;;
      "dir "*) dirs+=("${line#dir }") ;;
      "stage made") made_stage=true ;;
    esac
  done < "$record"
  # Every path is checked before anything is removed.
  for path in "${files[@]}"; do
    below_prefix "$path" ||
      { echo "refusing: $record names $path, which is not below $prefix" >&2; exit 1; }
  done
  for path in "${dirs[@]}"; do
    folder_of_install "$path" ||
      { echo "refusing: $record names the folder $path, no install's to remove" >&2; exit 1; }
  done
  for path in "${files[@]}"; do
    rm -fv "$destdir$path"
  done
  # The deepest first; a folder that holds anything else stays.
  printf '%s\n' "${dirs[@]}" | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2- |
    while IFS= read -r path; do
      [ -n "$path" ] && [ -d "$destdir$path" ] || continue
      rmdir -v "$destdir$path" 2> /dev/null || true
    done
  rm -f "$record"
  if $made_stage && [ -n "$destdir" ] && [ -d "$destdir" ]; then
    rmdir -v "$destdir" 2> /dev/null || true
  fi
}

case $action in
  check) check ;;
  install) check && install ;;
  uninstall) uninstall ;;
  *) echo "usage: $0 check|install|uninstall BUILD_DIR PREFIX" >&2; exit 2 ;;
esac
