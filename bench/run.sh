#!/usr/bin/env bash
# Whole process against whole process on the same image: `tvx IMAGE /C`
# with standard input and output redirected, against `cat IMAGE`. Prints
# the wall-time ratio and, under valgrind, the instruction counts of tvx,
# cat and /bin/true (a program that does nothing) with the ratios. Then the
# README's tables (bench/instructions.py): the same 144-file directory in
# every kind and every form of its name against the D64, what a failure
# costs against a listing, and the cost of long names; last the D64 packed
# with gzip against `gzip -dc` of the same file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-300}
tvx=$build/tvx
[ -x "$tvx" ] && [ -x "$build/tests/make_demo" ] || { echo "build first: make build" >&2; exit 1; }

# No dot in the path: the name rules cut at the first dot of the whole name.
work=$(mktemp -d "${TMPDIR:-/tmp}/tvxbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
image=$work/full.d64
"$build/tests/make_demo" "$image" full
# One byte per directory sector keeps the listing going to its end.
head -c 64 /dev/zero | tr '\0' x > "$work/keys"
"$tvx" "$image" /C < "$work/keys" > "$work/out"
grep -q "BLOCKS FREE" "$work/out" || { echo "the listing did not complete" >&2; exit 1; }

tvx_cmd="$tvx $image /C < $work/keys > /dev/null"
cat_cmd="cat $image > /dev/null"

mean_ns() { # command: mean wall time in nanoseconds over $runs runs
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do sh -c "$1"; done
  end=$(date +%s%N)
  echo $(((end - start) / runs))
}

echo "== wall time, 144-file listing vs cat of the same image"
if command -v hyperfine > /dev/null; then
  # No shell of hyperfine's own (-N): each command is one `sh -c` that
  # redirects, the same for both, so no shell start-up is subtracted.
  hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/h.json" \
    "sh -c '$tvx_cmd'" "sh -c '$cat_cmd'"
  t_tvx=$(python3 -c "import json;print(json.load(open('$work/h.json'))['results'][0]['mean'])")
  t_cat=$(python3 -c "import json;print(json.load(open('$work/h.json'))['results'][1]['mean'])")
else
  t_tvx=$(mean_ns "$tvx_cmd")
  t_cat=$(mean_ns "$cat_cmd")
  echo "tvx: $t_tvx ns, cat: $t_cat ns (mean of $runs, shell included)"
fi
echo "wall-time ratio tvx/cat: $(python3 -c "print(round($t_tvx / $t_cat, 2))")"

if command -v valgrind > /dev/null; then
  echo "== instructions (valgrind --tool=callgrind)"
  # In one environment whatever the machine's: cat's start-up costs half
  # as much again with C.UTF-8 as without a locale, and every program's
  # start-up looks at each variable it is given, so that the counts moved
  # with the shell they ran from. The same fixed one in instructions.py.
  count() {
    env -i LC_ALL=C PATH=/usr/bin:/bin \
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  i_tvx=$(count "$tvx" "$image" /C < "$work/keys")
  i_cat=$(count cat "$image")
  i_true=$(count /bin/true)
  echo "tvx: $i_tvx, cat: $i_cat, /bin/true: $i_true"
  echo "instruction ratio tvx/cat: $(python3 -c "print(round($i_tvx / $i_cat, 2))")"
  echo "instruction ratio tvx//bin/true: $(python3 -c "print(round($i_tvx / $i_true, 2))")"
fi

echo "== the same 144 files in every kind of image"
kinds="d71 d81 d80 d82 t64 g64"
for kind in $kinds; do
  "$build/tests/make_demo" "$work/full.$kind" "full-$kind"
done
# In a folder of its own: beside full.d64 the name full.d64.gz opens that.
mkdir "$work/packed"
"$build/tests/make_demo" "$work/packed/full.d64.gz" full-gz
for file in $(for kind in $kinds; do echo "full.$kind"; done) packed/full.d64.gz; do
  "$tvx" "$work/$file" /C < "$work/keys" > "$work/out"
  # A tape has no free-block line: its last entry shows that it listed.
  grep -q "BLOCKS FREE\|FILE144" "$work/out" || { echo "$file did not list" >&2; exit 1; }
  grep -qi "Disk image .*${file##*/}" "$work/out" || { echo "$file: another file listed" >&2; exit 1; }
done
if command -v valgrind > /dev/null; then
  # The README's tables, as they stand there.
  mkdir "$work/tables"
  python3 bench/instructions.py "$tvx" "$build/tests/make_demo" examples/demo.d64 "$work/tables"
  i_gz=$(count "$tvx" "$work/packed/full.d64.gz" /C < "$work/keys")
  i_gzip=$(count gzip -dc "$work/packed/full.d64.gz")
  echo "instructions tvx .d64.gz / gzip -dc: $i_gz / $i_gzip = $(python3 -c "print(round($i_gz / $i_gzip, 2))")"
fi
if command -v hyperfine > /dev/null; then
  hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/gz.json" \
    "sh -c '$tvx $work/packed/full.d64.gz /C < $work/keys > /dev/null'" \
    "sh -c 'gzip -dc $work/packed/full.d64.gz > /dev/null'"
  echo "wall-time ratio tvx .d64.gz / gzip -dc: $(python3 -c "import json;r=json.load(open('$work/gz.json'))['results'];print(round(r[0]['mean'] / r[1]['mean'], 2))")"
fi
