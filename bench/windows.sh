#!/usr/bin/env bash
# tvx.exe against a trivial console program from the same toolchain, both
# under wine with a wine server kept running, so that only the start-up and
# the work of each program differ. Prints the mean times and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${WINDOWS_DIR:-build-windows}
wine=${WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
runs=${RUNS:-50}
export WINEPREFIX=$(realpath "$windows")/wine WINEDEBUG=-all
tvx=$windows/tvx.exe
trivial=$windows/bench/trivial.exe
[ -x "$tvx" ] && [ -f "$trivial" ] || { echo "build first: make windows" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tvxbench-XXXXXX")
# One server for every run: this one's, or one already running for the
# prefix, which is left running as it was found.
started=false
cleanup() {
  if $started; then "$wineserver" -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp examples/demo.d64 "$work/demo.d64"
head -c 64 /dev/zero | tr '\0' x > "$work/keys"
if "$wineserver" -p 60 2>/dev/null; then
  started=true
else
  echo "(a wine server already runs for $WINEPREFIX: the runs use it)"
fi
"$wine" "$tvx" "$work/demo.d64" /c < "$work/keys" > /dev/null # warm up

mean_ms() { # command...: mean wall time of one run, in milliseconds
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" < "$work/keys" > /dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000000))
}

t_trivial=$(mean_ms "$wine" "$trivial")
t_tvx=$(mean_ms "$wine" "$tvx" "$work/demo.d64" /c)
echo "== start-up under wine, mean of $runs runs"
echo "trivial.exe: $t_trivial ms, tvx.exe demo /c: $t_tvx ms"
echo "ratio tvx.exe/trivial.exe: $(python3 -c "print(round($t_tvx / $t_trivial, 2))")"
