#!/usr/bin/env bash
# install_tree_test.sh linux|windows BUILD_DIR SOURCE_DIR VERSION OBJDUMP [WINE-RUN]
# Installs the build into a temporary prefix and checks the tree as a packager takes it: every
# file in its place, the binaries stripped, their debug information in FILE.debug beside them,
# which the binary names with the right checksum and where gdb finds it, sizes of the right
# order, the documentation as in the sources; on Windows also the DLL's version resource and
# its hardening flags. Then the installed mousediag runs the installed library.
# No pipefail: grep -q ends the pipe early, on purpose.
set -u
platform="$1" build="$2" source="$3" version="$4" objdump="$5" run="${6:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    exit 1
fi

docs=(share/doc/durizer/README.md share/doc/durizer/NEWS.md share/doc/durizer/LICENSE
    share/doc/durizer/docs/protocol.md share/doc/durizer/docs/pointer-window.png
    share/doc/durizer/docs/pointer-window-clicks.png share/doc/durizer/docs/pointer-window-wheel.png
    share/doc/durizer/docs/pointer-window-corners.png
    share/doc/durizer/docs/pointer-window-wine.png share/doc/durizer/examples/host.c share/doc/durizer/examples/host.py
    share/doc/durizer/examples/durizer.de.xml share/doc/durizer/examples/durizer.err.xml
    share/doc/durizer/examples/diagconfig.xml)
common=(include/durizer/durizer.h lib/pkgconfig/durizer.pc lib/cmake/durizer/durizerConfig.cmake
    "${docs[@]}")
if [ "$platform" = windows ]; then
    library=bin/durizer.dll host=bin/mousediag.exe
    expected=(bin/durizer.dll bin/durizer.dll.debug bin/mousediag.exe bin/mousediag.exe.debug
        lib/libdurizer.dll.a lib/durizer.def "${common[@]}")
    absent=(share/man share/bash-completion)
    built_library="$build/durizer.dll" built_host="$build/mousediag.exe"
else
    library="lib/libdurizer.so.$version" host=bin/mousediag
    expected=("$library" "$library.debug" lib/libdurizer.so.${version%%.*} lib/libdurizer.so
        bin/mousediag bin/mousediag.debug share/man/man1/mousediag.1
        share/bash-completion/completions/mousediag "${common[@]}")
    absent=()
    built_library="$build/libdurizer.so.$version" built_host="$build/mousediag"
fi
for file in "${expected[@]}"; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for file in "${absent[@]}"; do
    [ ! -e "$prefix/$file" ] || fail "$file is installed, which has no use on $platform"
done
for file in "${docs[@]}"; do
    original="$source/${file#share/doc/durizer/}"
    [ -e "$original" ] || original="$source/$(basename "$file")"
    cmp -s "$original" "$prefix/$file" || fail "$file differs from $original"
done
# The notes on working on the sources stay with them.
[ ! -e "$prefix/share/doc/durizer/docs/DEVELOPING.md" ] ||
    fail "docs/DEVELOPING.md is installed, without the sources it is about"
# Every link and picture of the installed documents leads to an installed file.
broken="$(python3 "$source/tests/embedding/markdown_links.py" "$prefix"/share/doc/durizer/*.md \
    "$prefix"/share/doc/durizer/docs/*.md)" || fail "installed documents link to nothing: $broken"

# The CRC-32 of a file, as .gnu_debuglink holds it (little-endian, after the name).
crc_of_file() {
    python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"
}
crc_in_link() {
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
name = data.split(b"\0", 1)[0]
offset = (len(name) + 1 + 3) & ~3
print(name.decode(), int.from_bytes(data[offset:offset + 4], "little"))' "$1"
}

# check_binary INSTALLED BUILT FUNCTION: stripped, debug information beside it, found by gdb.
check_binary() {
    local file="$prefix/$1" built="$2" function="$3" name
    name="$(basename "$file")"
    "$objdump" -h "$file" | grep -q ' \.debug_' && fail "$1 still holds debug sections"
    "$objdump" -t "$file" | grep -qx 'no symbols' || fail "$1 still holds its symbol table"
    "$objdump" -h "$file.debug" | grep -q ' \.debug_info ' || fail "$1.debug holds no debug_info"
    if ! "$objdump" -h "$file" | grep -q ' \.gnu_debuglink '; then
        fail "$1 has no .gnu_debuglink"
        return
    fi
    # objcopy writes the section of its own format; the bytes are the same for ELF and PE.
    local objcopy="${objdump%objdump}objcopy"
    "$objcopy" --dump-section ".gnu_debuglink=$work/link" "$file" "$work/scratch" 2>/dev/null ||
        fail "cannot read the .gnu_debuglink of $1"
    [ "$(crc_in_link "$work/link")" = "$name.debug $(crc_of_file "$file.debug")" ] ||
        fail "$1 links to $(crc_in_link "$work/link"), not to $name.debug with its checksum"
    gdb -nx -batch -ex "info line $function" "$file" 2>&1 | grep -q '^Line [0-9]* of "' ||
        fail "gdb finds no line of $function in $1 and $name.debug"
    # Without the file beside it, gdb has no lines: they come from it alone.
    mv "$file.debug" "$work/moved.debug"
    gdb -nx -batch -ex "info line $function" "$file" 2>&1 | grep -q '^Line [0-9]* of "' &&
        fail "$1 has line information of its own"
    mv "$work/moved.debug" "$file.debug"
    # Sizes: stripped, the files are of the order of a megabyte; the debug information is most of
    # what the build tree's file holds.
    local size built_size debug_size
    size="$(stat -c %s "$file")" built_size="$(stat -c %s "$built")"
    debug_size="$(stat -c %s "$file.debug")"
    [ "$size" -gt 100000 ] && [ "$size" -lt 4000000 ] || fail "$1 is $size bytes"
    [ "$size" -lt $((built_size / 4)) ] || fail "$1 is $size bytes, the built file $built_size"
    [ "$debug_size" -gt $((built_size / 2)) ] ||
        fail "$1.debug is $debug_size bytes, the built file $built_size"
    echo "$1: $size bytes, $name.debug $debug_size (built: $built_size)"
}
check_binary "$library" "$built_library" Initialize
check_binary "$host" "$built_host" main

if [ "$platform" = windows ]; then
    for file in "$library" "$host"; do
        flags="$("$objdump" -p "$prefix/$file" | sed -n '/^DllCharacteristics/,/^SizeOf/p')"
        for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
            echo "$flags" | grep -qw "$flag" || fail "$file is built without $flag"
        done
    done
    windres="${objdump%objdump}windres"
    resource="$("$windres" -i "$prefix/$library" -O rc 2>&1)"
    numbers="${version//./, }, 0"
    for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
        "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
        'VALUE "CompanyName", "The durizer project"' 'VALUE "ProductName", "durizer"' \
        'VALUE "OriginalFilename", "durizer.dll"' 'VALUE "FileDescription", "durizer, '; do
        echo "$resource" | grep -qF "$line" || fail "the version resource has no $line"
    done
    grep -qx 'LIBRARY "durizer.dll"' "$prefix/lib/durizer.def" || fail "durizer.def names no DLL"
    "${objdump%objdump}nm" "$prefix/lib/libdurizer.dll.a" | grep -q ' __imp_ExecuteXMLCommand$' ||
        fail "libdurizer.dll.a does not import ExecuteXMLCommand"
fi

# The installed program finds the installed library (beside it, or through its run path).
reply="$(cd "$work" && $run "$prefix/$host" version 2>"$work/errors")" ||
    fail "installed $host version: $(cat "$work/errors")"
[ "$reply" = "<diagVersion>$version.4614A (x86_64)</diagVersion>" ] ||
    fail "installed $host answered: $reply"

if [ "$platform" = linux ]; then
    # A host loading the soname finds the prefix's copy once LD_LIBRARY_PATH names it: the
    # installed example host, as shipped.
    LD_LIBRARY_PATH="$prefix/lib" python3 -c '
import ctypes, sys
ctypes.CDLL("libdurizer.so.9")
sys.exit(0 if sys.argv[1] + "/lib/libdurizer.so" in open("/proc/self/maps").read() else 1)' \
        "$prefix" || fail "libdurizer.so.9 with LD_LIBRARY_PATH is not the prefix's copy"
    session="$(cd "$work" && DURIZER_SYSFS_ROOT="$source/tests/fixtures/sysfs-ps2" \
        LD_LIBRARY_PATH="$prefix/lib" python3 "$prefix/share/doc/durizer/examples/host.py")"
    echo "$session" | grep -q '<device name="mouse0"' ||
        fail "the installed examples/host.py did not list mouse0: $session"
fi

[ "$failed" -eq 0 ] && echo "install tree ($platform): in place, stripped, debug information beside"
exit "$failed"
