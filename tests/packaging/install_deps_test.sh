#!/usr/bin/env bash
# install-deps.sh on a system without Debian's package tools (Fedora, Arch,
# a Homebrew machine): with every tool there it says nothing and succeeds;
# with some missing it names them, with the packages of apt, dnf and
# pacman, and fails without trying to install anything. And make, there:
# a target names everything it needs that is missing, before it builds.
set -euo pipefail
script=$1
source_dir=$(cd "$(dirname "$script")/.." && pwd)
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash env cmake make c++ groff id cat grep mktemp rm printf; do
  path=$(command -v "$tool") && ln -s "$path" "$bin/$tool"
done
fail() { printf 'FAILED %s:\n%s\n' "$1" "$2"; exit 1; }

out=$(PATH=$bin "$script" 2>&1) || fail "with every tool there" "$out"
[ -z "$out" ] || fail "it printed something with every tool there" "$out"
echo "ok: every tool there, no dpkg, no apt"

# No compiler at all, from a parent that ignores SIGPIPE: the probe says
# only its own lines, never a write into a pipe nobody reads.
out=$(trap '' PIPE; PATH=$bin CXX=no-such-compiler "$script" 2>&1) || true
[[ $out != *"write error"* && $out != *"Broken pipe"* ]] ||
  fail "the compiler probe wrote into a closed pipe" "$out"
[[ $out == *"C++20 compiler"* ]] || fail "no compiler named" "$out"
echo "ok: a missing compiler is named, with nothing else said"

rm "$bin/cmake" "$bin/groff"
if out=$(PATH=$bin "$script" 2>&1); then
  fail "it succeeded without cmake and groff" "$out"
fi
for expected in "apt" "dnf" "pacman" "cmake" "groff-base" "no apt here"; do
  [[ $out == *"$expected"* ]] || fail "no '$expected' in what it said" "$out"
done
# A row for each, with all four columns: the name, then apt's, dnf's and
# pacman's package.
grep -Eq '^ +groff +groff-base +groff-base +groff$' <<< "$out" ||
  fail "no row for groff with its three packages" "$out"
grep -Eq '^ +cmake +cmake +cmake +cmake$' <<< "$out" ||
  fail "no row for cmake with its three packages" "$out"
[[ $out != *"installing"* ]] || fail "it tried to install" "$out"
echo "ok: cmake and groff missing are named for apt, dnf and pacman"

# make test-plain with cmake and zip missing: both named at once, the base
# need and the tests' one, and nothing built.
ln -s "$(command -v groff)" "$bin/groff"
for tool in make dirname sh nproc; do
  [ -e "$bin/$tool" ] || { path=$(command -v "$tool") && ln -s "$path" "$bin/$tool"; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$bin" "$scratch"' EXIT
if out=$(PATH=$bin make -C "$source_dir" test-plain BUILD_DIR="$scratch/build" 2>&1); then
  fail "make test-plain succeeded without cmake and zip" "$out"
fi
for expected in "cmake" "Info-ZIP zip"; do
  [[ $out == *"$expected"* ]] || fail "make test-plain did not name '$expected'" "$out"
done
[ ! -e "$scratch/build" ] || fail "make test-plain built before it found what is missing" "$out"
echo "ok: make test-plain names every missing need at once, before building"
