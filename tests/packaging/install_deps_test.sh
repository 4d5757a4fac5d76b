#!/usr/bin/env bash
# install-deps.sh on a system without Debian's package tools (Fedora, Arch,
# a Homebrew machine): with every tool there it says nothing and succeeds;
# with some missing it names them, with the packages of apt, dnf and
# pacman, and fails without trying to install anything.
set -euo pipefail
script=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash env cmake make c++ groff id cat grep mktemp rm printf; do
  path=$(command -v "$tool") && ln -s "$path" "$bin/$tool"
done
fail() { printf 'FAILED %s:\n%s\n' "$1" "$2"; exit 1; }

out=$(PATH=$bin "$script" 2>&1) || fail "with every tool there" "$out"
[ -z "$out" ] || fail "it printed something with every tool there" "$out"
echo "ok: every tool there, no dpkg, no apt"

rm "$bin/cmake" "$bin/groff"
if out=$(PATH=$bin "$script" 2>&1); then
  fail "it succeeded without cmake and groff" "$out"
fi
for expected in "apt" "dnf" "pacman" "cmake" "groff-base" "no apt here"; do
  [[ $out == *"$expected"* ]] || fail "no '$expected' in what it said" "$out"
done
[[ $out != *"installing"* ]] || fail "it tried to install" "$out"
echo "ok: cmake and groff missing are named for apt, dnf and pacman"
