#!/usr/bin/env bash
# Builds zwirb.exe for 64-bit Windows by cross compilation (static: it needs no DLL beyond the
# system's), installing the MinGW-w64 compiler (posix thread model) and Wine first where they
# are missing. The last line printed is the path of zwirb.exe.
# Usage: scripts/build_windows.sh [--tests] [BUILD_DIR]   (default: build-windows in the source tree)
#   --tests  builds the Windows test suite too (the test command's own build folder uses it)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
if [ "${1:-}" = "--tests" ]; then
    tests=ON
    shift
fi
dir=${1:-$top/build-windows}

# The packages, installed as root and waiting for another apt-get to finish first.
need=(cmake make gettext g++-mingw-w64-x86-64-posix wine64)
missing=()
for pkg in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}" >&2
    apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@" >&2; }
    apt install -y "${missing[@]}" || { apt update && apt install -y "${missing[@]}"; }
fi

cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=$tests >&2
if [ $tests = ON ]; then
    cmake --build "$dir" -j "${ZWIRB_JOBS:-6}" >&2
else
    cmake --build "$dir" --target zwirb -j "${ZWIRB_JOBS:-6}" >&2
fi
echo "$dir/zwirb.exe"
