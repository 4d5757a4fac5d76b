#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when they
# are missing. Extra groups by name: fuzz, bench, windows, arm64, packages.
set -euo pipefail

packages=(cmake make g++ libgtest-dev groff-base zlib1g-dev bash-completion)
foreign=() # architectures the packages need beside the machine's own
for group in "$@"; do
  case "$group" in
    # The unversioned runtime package follows Debian's default clang.
    fuzz) packages+=(clang libclang-rt-dev) ;;
    bench) packages+=(libbenchmark-dev hyperfine valgrind python3) ;;
    # The Windows tests build GoogleTest from its sources.
    # Xvfb (and xauth, which xvfb-run needs): under wine a console of its
    # own is a window, which needs a display.
    windows) packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest xvfb xauth) ;;
    # Static AArch64 binaries, run by qemu-user; GoogleTest from its sources,
    # zlib as Debian builds it for arm64.
    arm64)
      packages+=(g++-aarch64-linux-gnu qemu-user googletest zlib1g-dev:arm64)
      foreign+=(arm64)
      ;;
    packages) packages+=(lintian) ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo only where it may run without asking: a prompt for a password would
# hang a build without a terminal, or end it without naming the packages.
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "install-deps.sh: these packages are missing: ${missing[*]}" >&2
  echo "install-deps.sh: install them as root (apt-get install ${missing[*]})" >&2
  exit 1
fi

echo "installing: ${missing[*]}"
for arch in "${foreign[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$arch" ||
    "${as_root[@]}" dpkg --add-architecture "$arch"
done
"${as_root[@]}" apt-get update -qq
# Through env, so that sudo passes the setting on.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
