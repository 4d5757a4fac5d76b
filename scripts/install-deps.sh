#!/usr/bin/env bash
# Makes sure the tools and libraries that the build and the tests need are
# there. Each is looked for itself; what is missing is installed from
# Debian's packages where apt exists, and elsewhere named with the packages
# of apt, dnf and pacman that hold it, and the script ends non-zero without
# trying. Groups by name: tests, fuzz, bench, windows, arm64, packages.
set -euo pipefail

# Each need: what it is, how to tell it is there, and its package for apt
# (arch:name for another architecture), dnf and pacman ("-" where a system
# has none).
needs=(
  "cmake|tool cmake|cmake|cmake|cmake"
  "make|tool make|make|make|make"
  "a C++20 compiler|cxx20|g++|gcc-c++|gcc"
  "GoogleTest|header gtest/gtest.h|libgtest-dev|gtest-devel|gtest"
  "zlib|header zlib.h|zlib1g-dev|zlib-devel|zlib"
  "groff|tool groff|groff-base|groff-base|groff"
)
for group in "$@"; do
  case "$group" in
    # The archivers users have make the archives the tests list, from
    # disks that cc1541 makes.
    tests) needs+=(
      "bash-completion|file /usr/share/bash-completion/bash_completion|bash-completion|bash-completion|bash-completion"
      "Info-ZIP zip|tool zip|zip|zip|zip"
      "7-Zip|tool 7z|p7zip-full|p7zip-plugins|p7zip"
      "GNU tar|tool tar|tar|tar|tar"
      "cc1541|tool cc1541|cc1541|-|-"
      "cbmconvert|tool cbmconvert|cbmconvert|-|-"
    ) ;;
    fuzz) needs+=(
      "clang|tool clang++|clang|clang|clang"
      "clang's fuzzer runtime|fuzzer|libclang-rt-dev|compiler-rt|compiler-rt"
    ) ;;
    bench) needs+=(
      "Google Benchmark|header benchmark/benchmark.h|libbenchmark-dev|google-benchmark-devel|benchmark"
      "hyperfine|tool hyperfine|hyperfine|hyperfine|hyperfine"
      "valgrind|tool valgrind|valgrind|valgrind|valgrind"
      "python3|tool python3|python3|python3|python"
      "GNU time|file /usr/bin/time|time|time|time"
    ) ;;
    # The Windows tests build GoogleTest from its sources. Under wine a
    # console of its own is a window, which needs a display: Xvfb, and
    # xauth for xvfb-run.
    windows) needs+=(
      "MinGW-w64|tool x86_64-w64-mingw32-g++-posix|g++-mingw-w64-x86-64-posix|mingw64-gcc-c++|mingw-w64-gcc"
      "zlib for MinGW-w64|file /usr/x86_64-w64-mingw32/include/zlib.h|libz-mingw-w64-dev|mingw64-zlib|mingw-w64-zlib"
      "wine64|file /usr/lib/wine/wine64|wine64|wine|wine"
      "GoogleTest's sources|file /usr/src/googletest/CMakeLists.txt|googletest|-|-"
      "Xvfb|tool xvfb-run|xvfb|xorg-x11-server-Xvfb|xorg-server-xvfb"
      "xauth|tool xauth|xauth|xorg-x11-xauth|xorg-xauth"
    ) ;;
    # Static AArch64 binaries, run by qemu-user; GoogleTest from its
    # sources, zlib as Debian builds it for arm64.
    arm64) needs+=(
      "the AArch64 cross compiler|tool aarch64-linux-gnu-g++|g++-aarch64-linux-gnu|gcc-c++-aarch64-linux-gnu|aarch64-linux-gnu-gcc"
      "qemu-user|tool qemu-aarch64|qemu-user|qemu-user|qemu-user"
      "GoogleTest's sources|file /usr/src/googletest/CMakeLists.txt|googletest|-|-"
      "zlib for arm64|file /usr/lib/aarch64-linux-gnu/libz.a|arm64:zlib1g-dev|-|-"
    ) ;;
    packages) needs+=("lintian|tool lintian|lintian|-|-") ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

compiler=${CXX:-c++}
# A header is found where the compiler finds it, as the build will.
has() {
  local kind=$1 what=${2:-}
  case "$kind" in
    tool) command -v "$what" > /dev/null ;;
    file) [ -e "$what" ] ;;
    # A compiler that is not there is not started, and what is piped to
    # one that ends early says nothing of it: only this script's lines.
    cxx20) command -v "$compiler" > /dev/null &&
      { echo 'int main() {}' 2> /dev/null; } |
      "$compiler" -std=c++20 -x c++ -E - > /dev/null 2>&1 ;;
    header) command -v "$compiler" > /dev/null &&
      { printf '#if !__has_include(<%s>)\n#error\n#endif\n' "$what" 2> /dev/null; } |
      "$compiler" -std=c++20 -x c++ -E - > /dev/null 2>&1 ;;
    fuzzer) command -v clang++ > /dev/null &&
      { echo 'int main() {}' 2> /dev/null; } |
      clang++ -fsanitize=fuzzer-no-link -x c++ - -o /dev/null 2> /dev/null ;;
  esac
}

missing=()
for need in "${needs[@]}"; do
  IFS='|' read -r name check apt dnf pacman <<< "$need"
  read -r kind what <<< "$check"
  has "$kind" "$what" || missing+=("$need")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get > /dev/null || ! command -v dpkg > /dev/null; then
  echo "install-deps.sh: missing, and no apt here to install them with:" >&2
  printf '  %-32s %-28s %-24s %s\n' "" apt dnf pacman >&2
  for need in "${missing[@]}"; do
    IFS='|' read -r name check apt dnf pacman <<< "$need"
    printf '  %-32s %-28s %-24s %s\n' "$name" "$apt" "$dnf" "$pacman" >&2
  done
  exit 1
fi

packages=()
foreign=()
for need in "${missing[@]}"; do
  IFS='|' read -r name check apt dnf pacman <<< "$need"
  if [[ $apt == *:* ]]; then
    foreign+=("${apt%%:*}")
    packages+=("${apt#*:}:${apt%%:*}")
  else
    packages+=("$apt")
  fi
done

# sudo only where it may run without asking: a prompt for a password would
# hang a build without a terminal, or end it without naming the packages.
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
  as_root=(sudo -n)
else
  echo "install-deps.sh: these packages are missing: ${packages[*]}" >&2
  echo "install-deps.sh: install them as root (apt-get install ${packages[*]})" >&2
  exit 1
fi

# One line to say what happens; apt's and dpkg's own output only if they
# fail.
echo "installing: ${packages[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
{
  for arch in "${foreign[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$arch" ||
      "${as_root[@]}" dpkg --add-architecture "$arch"
  done
  "${as_root[@]}" apt-get update -qq
  # Through env, so that sudo passes the settings on.
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${packages[@]}"
} > "$log" 2>&1 || {
  cat "$log" >&2
  echo "install-deps.sh: installing failed" >&2
  exit 1
}
