#!/usr/bin/env bash
# Checks the Debian package of a build for the architecture it is built for. `cpack -G DEB` makes
# zwirbelhut_VERSION_ARCH.deb with Package zwirbelhut, Architecture ARCH, the configured
# maintainer and the changelog's version; it holds the files of installed_files.txt under usr/
# and nothing else; its program is stripped and built for ARCH (the ELF machine; on armhf the
# hard-float ABI and its loader); Depends names, for every library the program needs, the package
# that holds it on the target system (libc6, libgcc-s1, libstdc++6: no cross package, no
# architecture qualifier), libc6 at least at the highest GLIBC_ version the program needs; the
# packaged program starts (in a cross build under the emulator whose words follow ARCH) and
# speaks English from the package's own catalog; lintian, where installed, reports no error and
# no warning.
# Usage: check_deb.sh BUILD_DIR ARCH [EMULATOR WORD...]
# Exit 0 when all holds, 1 on a fault.
set -euo pipefail
build=$(cd "${1:?usage: check_deb.sh BUILD_DIR ARCH [EMULATOR WORD...]}" && pwd)
arch=${2:?usage: check_deb.sh BUILD_DIR ARCH [EMULATOR WORD...]}
shift 2
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAULT: $*"; fail=1; }

case $arch in
  amd64) machine='Advanced Micro Devices X86-64' loader=/lib64/ld-linux-x86-64.so.2 ;;
  arm64) machine=AArch64 loader=/lib/ld-linux-aarch64.so.1 ;;
  armhf) machine=ARM loader=/lib/ld-linux-armhf.so.3 ;;
  *) echo "FAULT: no check is known for the architecture $arch"; exit 1 ;;
esac

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; echo "FAULT: cpack -G DEB failed"; exit 1; }
debs=("$tmp"/pkg/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || { echo "FAULT: cpack wrote no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

version=$(field Version)
[ "$(basename "$deb")" = "zwirbelhut_${version}_$arch.deb" ] || bad "the package is named $(basename "$deb")"
[ "$(field Package)" = zwirbelhut ] || bad "the package is not named zwirbelhut"
[ "$(field Architecture)" = "$arch" ] || bad "the package's Architecture is $(field Architecture), not $arch"
maintainer=$(sed -n 's/^ZWIRB_PACKAGE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$maintainer" ] && [ "$(field Maintainer)" = "$maintainer" ] ||
  bad "the package's maintainer is not ZWIRB_PACKAGE_MAINTAINER ($maintainer)"

# Exactly the listed files, each under usr/ (directories aside).
grep -v '^#' "$here/installed_files.txt" | sed 's|^|./usr/|' | sort >"$tmp/wanted"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$tmp/held"
diff "$tmp/wanted" "$tmp/held" >"$tmp/contents.diff" ||
  bad "the package's files differ from installed_files.txt (< missing, > not listed):
$(cat "$tmp/contents.diff")"

dpkg-deb -x "$deb" "$tmp/unpacked"
program=$tmp/unpacked/usr/bin/zwirb
top=$(zcat "$tmp/unpacked/usr/share/doc/zwirbelhut/changelog.gz" 2>/dev/null | head -n 1 || true)
[[ $top == "zwirbelhut ($version) "* ]] || bad "the changelog's latest entry is not for version $version: $top"

if [ -f "$program" ]; then
  readelf -S "$program" | grep -qE '\.symtab|\.debug_|\.comment' && bad "the packaged zwirb is not stripped"
  header=$(readelf -h "$program")
  grep -qE "^ *Machine: +$machine\$" <<<"$header" ||
    bad "the packaged zwirb is not built for $arch: $(grep Machine: <<<"$header")"
  if [ "$arch" = armhf ]; then
    grep -qE '^ *Flags: .*hard-float ABI' <<<"$header" || bad "the packaged zwirb is not built for the hard-float ABI"
  fi
  readelf -l "$program" | grep -qF "[Requesting program interpreter: $loader]" ||
    bad "the packaged zwirb does not ask for the loader $loader"

  # Every library the program needs, by the package that holds it on the target system; a
  # build under the sanitizers (never released) needs their libraries too.
  depends=$(field Depends)
  sanitized=$(sed -n 's/^ZWIRB_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
  declare -A needs=()
  while read -r library; do
    case $library in
      libc.so.6 | libm.so.6 | ld-linux*.so.*) needs[libc6]=1 ;;
      libgcc_s.so.1) needs[libgcc-s1]=1 ;;
      libstdc++.so.6) needs[libstdc++6]=1 ;;
      libasan.so.* | libubsan.so.*)
        if [ "$sanitized" = ON ]; then
          needs[${library%%.so.*}${library##*.so.}]=1  # libasan.so.8: libasan8
        else
          bad "the packaged zwirb, built without the sanitizers, needs $library"
        fi ;;
      *) bad "the packaged zwirb needs $library, which this check knows no package for" ;;
    esac
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  IFS=',' read -r -a entries <<<"$depends"
  declare -A named=()
  for entry in "${entries[@]}"; do
    entry=${entry# }
    package=${entry%% *}
    named[$package]=${entry#"$package"}
    [ -n "${needs[$package]+set}" ] || bad "the package depends on $entry, which holds no library the program needs"
  done
  for package in "${!needs[@]}"; do
    [ -n "${named[$package]+set}" ] || bad "Depends ($depends) lacks $package, which the program needs"
  done
  glibc=$(readelf -V -W "$program" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
  libc6=$(sed -nE 's/^ \(>= (.*)\)$/\1/p' <<<"${named[libc6]:-}")
  if [ -z "$glibc" ]; then
    bad "the packaged zwirb names no GLIBC_ version"
  elif [ -z "$libc6" ] || ! dpkg --compare-versions "$libc6" ge "$glibc"; then
    bad "Depends ($depends) does not ask for libc6 (>= $glibc), the highest GLIBC_ version the program needs"
  fi

  # The packaged program finds the package's catalog from where it lies (under a locale made here).
  mkdir -p "$tmp/locales"
  if localedef -i en_US -f UTF-8 "$tmp/locales/en_US.UTF-8" >/dev/null 2>&1; then
    mkdir -p "$tmp/empty"
    said=$(cd "$tmp/empty" && env -i PATH=/nonexistent LOCPATH="$tmp/locales" LANG=en_US.UTF-8 \
             "${emulator[@]}" "$program" 2>&1 || true)
    grep -q "7PLUS decoder 7plus not found!" <<<"$said" || bad "the packaged zwirb does not speak English: $said"
  else
    echo "note: localedef could not make en_US.UTF-8; the packaged catalog was not tried"
  fi
else
  bad "the package holds no usr/bin/zwirb"
fi

if command -v lintian >/dev/null; then
  if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 ||
     grep -qE '^[EW]: ' "$tmp/lintian.log"; then
    bad "lintian finds errors or warnings:
$(cat "$tmp/lintian.log")"
  fi
else
  echo "note: lintian is not installed; the package was not checked by it"
fi

[ "$fail" = 0 ] || exit 1
echo "package $(basename "$deb"): ok ($(field Depends))"
