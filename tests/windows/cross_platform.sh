#!/usr/bin/env bash
# cross_platform.sh WINE-RUN WINDOWS-MOUSEDIAG LINUX-MOUSEDIAG FIXTURES WORKDIR
# The two builds agree byte for byte: `catalog` prints the same, and a state file written by
# either build is read back and written again unchanged by the other.
set -euo pipefail
run="$1" windows="$2" linux="$3" fixtures="$4" work="$5"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() {
    echo "FAILED: $*"
    exit 1
}
# Runs a session on a copy of a state file, which the session must replace with what it wrote.
rewrite() {
    local file="$1"
    shift
    touch -d 2000-01-01 "$file"
    "$@" --state "$file" version >/dev/null 2>&1
    [ "$(stat -c %Y "$file")" -gt 946771200 ] || fail "$* did not write $file"
}

"$linux" catalog >linux.catalog 2>/dev/null
"$run" "$windows" catalog >windows.catalog 2>/dev/null
cmp linux.catalog windows.catalog || fail "catalog differs between the builds"
echo "catalog: $(wc -c <linux.catalog) bytes, the same in both builds"

# Linux writes the devices it found in the laptop fixture; Windows reads and rewrites them.
DURIZER_SYSFS_ROOT="$fixtures/sysfs-laptop" "$linux" --state linux.state id >/dev/null 2>&1
[ -s linux.state ] || fail "the Linux build wrote no state file"
cp linux.state by-windows.state
rewrite by-windows.state "$run" "$windows"
cmp linux.state by-windows.state || fail "the Windows build changed a Linux state file"

# The file the Windows build wrote, read and written again by the Linux build.
cp by-windows.state by-linux.state
rewrite by-linux.state "$linux"
cmp by-windows.state by-linux.state || fail "the Linux build changed a Windows state file"
echo "state file: $(wc -c <linux.state) bytes, read back unchanged by both builds"
