#!/usr/bin/env bash
# Makes sure the Debian packages named as arguments are installed: installs the missing ones
# with apt-get when run as root, otherwise names the command to run and fails. While another
# install holds the package manager's locks, it waits for them (up to ZWIRB_APT_WAIT_S seconds,
# 900 unless set) instead of failing. Package lists that know none of the missing packages
# (a fresh machine) are brought up to date first.
# --no-install-recommends as the first argument installs them without the packages they only
# recommend (as qemu-user recommends qemu-user-binfmt, which registers handlers machine-wide).
set -eu
install_options=()
if [ "${1:-}" = --no-install-recommends ]; then
    install_options=(--no-install-recommends)
    shift
fi
missing=()
for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${install_options[*]}${install_options:+ }${missing[*]}" >&2
    exit 1
fi

wait_s=${ZWIRB_APT_WAIT_S:-900}
deadline=$((SECONDS + wait_s))
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# apt-get with its arguments, again and again while it fails only for a lock that another
# process holds. DPkg::Lock::Timeout makes apt itself wait for dpkg's locks; the locks of the
# package lists and of the download cache are not covered by it, hence the loop.
apt_get() {
    local remaining
    while :; do
        remaining=$((deadline - SECONDS))
        [ "$remaining" -gt 0 ] || remaining=1
        if DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$remaining" "$@" 2>"$log"; then
            cat "$log" >&2
            return 0
        fi
        if grep -qiE 'could not (get|open) lock|unable to (lock|acquire)' "$log" &&
           [ "$SECONDS" -lt "$deadline" ]; then
            echo "Waiting for the package manager's lock, held by another install ..." >&2
            sleep 5
            continue
        fi
        cat "$log" >&2
        return 1
    done
}

# A package with no candidate is unknown to the lists as they stand.
unknown=0
for pkg in "${missing[@]}"; do
    apt-cache policy "$pkg" 2>/dev/null | grep -q 'Candidate: [^(]' || unknown=1
done
if [ "$unknown" -eq 1 ]; then
    echo "Updating the package lists"
    apt_get update
fi
echo "Installing: ${missing[*]}"
apt_get install -y "${install_options[@]}" "${missing[@]}"
