#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the C example host against it twice
# (pkg-config, then find_package) and runs both and the Python host on a fixture tree: each must
# print the same session.
set -euo pipefail
build="$1" source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
libdir="$(dirname "$(find "$prefix" -name 'libdurizer.so.*' -type l | head -n 1)")"
objdump -p "$libdir/libdurizer.so" | grep -q 'SONAME *libdurizer\.so\.[0-9]*$'

PKG_CONFIG_PATH="$libdir/pkgconfig" cc -std=c99 -Wall -Wextra -Werror -pedantic \
    "$source/examples/host.c" $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs durizer) \
    -Wl,-rpath,"$libdir" -o "$work/host-pkgconfig"
cmake -S "$source/tests/embedding/find_package" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DEXAMPLE_HOST_SOURCE="$source/examples/host.c" -DCMAKE_BUILD_RPATH="$libdir" >"$work/cmake.log"
cmake --build "$work/cmake" >>"$work/cmake.log"

export DURIZER_SYSFS_ROOT="$source/tests/fixtures/sysfs-ps2"
cd "$work"
./host-pkgconfig >pkgconfig.out
"$work/cmake/host" >cmake.out
python3 "$source/examples/host.py" "$libdir/libdurizer.so.9" >python.out

grep -q '^callback: <diagOutput type="setCallback" status="Success"/>$' pkgconfig.out
grep -q '^reply to <catalog component="durizer.so"/>:$' pkgconfig.out
grep -q '<device name="mouse0"' pkgconfig.out
grep -q 'caption="Device Discovered"' pkgconfig.out
cmp pkgconfig.out cmake.out
cmp pkgconfig.out python.out
echo "examples: the three hosts printed the same $(wc -l <pkgconfig.out)-line session"
