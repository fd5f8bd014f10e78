#!/usr/bin/env bash
# Builds the Debian packages of zwirb for 64-bit PCs and for the Raspberry Pi:
# dist/zwirbelhut_VERSION_amd64.deb (native), _arm64.deb and _armhf.deb (cross-built with Debian's
# g++-aarch64-linux-gnu and g++-arm-linux-gnueabihf, cmake/*.cmake), each checked by lintian,
# which must find no error and no warning. Runs on a Debian amd64 machine and installs what is
# missing (as root; otherwise it names the apt-get line); adds no foreign architecture to dpkg.
# Usage: scripts/build_debs.sh [ARCH...]   (ARCH: amd64, arm64, armhf; default all three)
# ZWIRB_PACKAGE_MAINTAINER names who answers for the packages (see README); ZWIRB_JOBS sets how
# many jobs build at once (default: one per core). Builds in build-deb-ARCH of the source tree;
# the last lines printed are the paths of the packages.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(amd64 arm64 armhf)
jobs=${ZWIRB_JOBS:-$(nproc 2>/dev/null || echo 2)}

need=(cmake g++ make gettext dpkg-dev lintian)
for arch in "${archs[@]}"; do
    case $arch in
        amd64) ;;
        arm64) need+=(g++-aarch64-linux-gnu) ;;
        armhf) need+=(g++-arm-linux-gnueabihf) ;;
        *) echo "build_debs.sh: no package is built for the architecture $arch (amd64, arm64, armhf)" >&2; exit 2 ;;
    esac
done
"$top/scripts/ensure_packages.sh" "${need[@]}"
if [ "$(dpkg --print-architecture)" != amd64 ]; then
    echo "build_debs.sh: the packages are built on an amd64 machine, not on $(dpkg --print-architecture)" >&2
    exit 1
fi

maintainer=()
[ -z "${ZWIRB_PACKAGE_MAINTAINER:-}" ] || maintainer=(-DZWIRB_PACKAGE_MAINTAINER="$ZWIRB_PACKAGE_MAINTAINER")
mkdir -p "$top/dist"
made=()
for arch in "${archs[@]}"; do
    echo "== zwirbelhut for $arch"
    dir=$top/build-deb-$arch
    toolchain=()
    case $arch in
        arm64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/aarch64-linux-gnu.cmake") ;;
        armhf) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm-linux-gnueabihf.cmake") ;;
    esac
    cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF "${toolchain[@]}" "${maintainer[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
    rm -rf "$dir/packages"
    (cd "$dir" && cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$dir/packages" >"$dir/cpack.log" 2>&1) ||
        { cat "$dir/cpack.log" >&2; echo "build_debs.sh: cpack failed for $arch" >&2; exit 1; }
    debs=("$dir"/packages/zwirbelhut_*_"$arch".deb)
    [ -f "${debs[0]}" ] || { echo "build_debs.sh: cpack wrote no package for $arch" >&2; exit 1; }
    deb=$top/dist/$(basename "${debs[0]}")
    cp "${debs[0]}" "$deb"
    if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$dir/lintian.log" 2>&1 ||
       grep -qE '^[EW]: ' "$dir/lintian.log"; then
        cat "$dir/lintian.log" >&2
        echo "build_debs.sh: lintian finds errors or warnings in $deb" >&2
        exit 1
    fi
    echo "   Architecture: $(dpkg-deb -f "$deb" Architecture), Depends: $(dpkg-deb -f "$deb" Depends)"
    made+=("$deb")
done
printf '%s\n' "${made[@]}"
