#!/bin/sh
# Installs the build tree as a packager does (a prefix below DESTDIR) and checks that the program,
# each tool and the manual page land in the usual places, that the installed tools run, and that
# the manual renders without a warning and names every tool and environment variable.
#   install_test.sh CMAKE BUILD_DIR SCRATCH_DIR SOURCE_DIR
set -eu
cmake=$1 build=$2 scratch=$3 source=$4
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

rm -rf "$scratch"
mkdir -p "$scratch"
if ! DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /opt/vesk >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    exit 1
fi
prefix=$scratch/root/opt/vesk

for tool in vesk vesk-slide; do
    [ -x "$prefix/bin/$tool" ] || fail "bin/$tool is not installed"
done
page=$prefix/share/man/man1/vesk.1
[ -f "$page" ] || fail "share/man/man1/vesk.1 is not installed"
[ -f "$page" ] || exit 1

# The installed tool runs on its own: a wrong command line is told, a real slide is drawn.
code=0
"$prefix/bin/vesk-slide" >/dev/null 2>"$scratch/usage" || code=$?
[ "$code" = 2 ] && grep -q "usage: vesk-slide" "$scratch/usage" ||
    fail "vesk-slide without arguments: status $code, $(cat "$scratch/usage")"
"$prefix/bin/vesk-slide" "$source/tests/data/slides/slide_kz.sld" "$scratch/kz.png" ||
    fail "vesk-slide could not draw a real slide"
[ "$(head -c 4 "$scratch/kz.png" 2>/dev/null | od -An -c | tr -d ' ')" = "211PNG" ] ||
    fail "vesk-slide wrote no PNG"

# man renders with every groff warning on; any warning fails.
LC_ALL=C MANWIDTH=80 man --warnings -E ascii -l "$page" >"$scratch/vesk.txt" 2>"$scratch/warnings" ||
    fail "man could not render vesk.1"
if [ -s "$scratch/warnings" ]; then
    fail "vesk.1 renders with warnings:"
    cat "$scratch/warnings"
fi
grep -q "^NAME" "$scratch/vesk.txt" || fail "the rendered page has no NAME section"

for tool in "$prefix"/bin/*; do
    name=$(basename "$tool")
    grep -qF "$name" "$scratch/vesk.txt" || fail "the manual page does not describe $name"
done
for variable in $(sed -n 's/^| `\([A-Z_]*\)` |.*/\1/p' "$source/README.md"); do
    grep -qF "$variable" "$scratch/vesk.txt" || fail "the manual page does not name $variable"
done
exit $status
