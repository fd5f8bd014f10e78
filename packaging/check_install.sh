#!/usr/bin/env bash
# Checks what a build installs: `cmake --install` into a fresh prefix gives bin/zwirb and
# share/man/man1/zwirb.1 and no test decoder; man renders the page without a warning; and
# `cpack -G DEB` builds the package zwirbelhut with the same two files. Usage: check_install.sh BUILD
# Exit 0 when all holds, 1 on a fault, 77 (skipped) when man is not on this machine.
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAULT: $*"; fail=1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log"
[ -x "$tmp/prefix/bin/zwirb" ] || bad "bin/zwirb is not installed"
page=$tmp/prefix/share/man/man1/zwirb.1
[ -f "$page" ] || bad "share/man/man1/zwirb.1 is not installed"
strays=$(find "$tmp/prefix" \( -name '7plus' -o -name '*standin*' -o -name '*_tests' \) -print)
[ -z "$strays" ] || bad "test files installed: $strays"

if [ -f "$page" ]; then
  if ! command -v man >/dev/null; then
    echo "SKIP: man is not installed (Debian packages man-db and groff-base)"
    [ "$fail" = 0 ] && exit 77
  else
    MANWIDTH=80 man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings.txt" || bad "man failed"
    [ -s "$tmp/warnings.txt" ] && bad "man warns: $(cat "$tmp/warnings.txt")"
    for heading in NAME AUFRUF BESCHREIBUNG OPTIONEN BEENDIGUNGSSTATUS; do
      grep -q "^$heading" "$tmp/page.txt" || bad "the rendered page has no section $heading"
    done
  fi
fi

if command -v dpkg-deb >/dev/null; then
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log"; bad "cpack -G DEB failed"; }
  deb=$(find "$tmp/pkg" -maxdepth 1 -name '*.deb' | head -n 1)
  if [ -n "$deb" ]; then
    [ "$(dpkg-deb -f "$deb" Package)" = zwirbelhut ] || bad "the package is not named zwirbelhut"
    contents=$(dpkg-deb -c "$deb")
    grep -q ' \./usr/bin/zwirb$' <<<"$contents" || bad "the package lacks usr/bin/zwirb"
    grep -q ' \./usr/share/man/man1/zwirb\.1' <<<"$contents" || bad "the package lacks the page"
    ! grep -q '7plus$' <<<"$contents" || bad "the package holds a 7plus"
  else
    bad "cpack wrote no .deb"
  fi
else
  echo "note: dpkg-deb is not installed; the Debian package was not built"
fi

[ "$fail" = 0 ] && echo "install tree, manual page and package: ok"
exit "$fail"
