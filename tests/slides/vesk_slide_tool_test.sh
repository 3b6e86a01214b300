#!/bin/sh
# vesk-slide: a slide becomes a PNG; anything else is refused with status 1 and no PNG.
tool=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

printf 'AutoCAD Slide\r\n\032\000V\002' > "$dir/good.sld"
printf '\000\000\000\000\000\000\000\000\000\000\000\000' >> "$dir/good.sld"
printf '\000\000\000\000\000\000\000\000\000\374' >> "$dir/good.sld"
"$tool" "$dir/good.sld" "$dir/good.png" || fail "a good slide was refused"
[ "$(head -c 4 "$dir/good.png" | tail -c 3)" = "PNG" ] || fail "no PNG written"

printf 'AutoCAD Slide\r\n\032\000V\001' > "$dir/old.sld"
printf 'just text\n' > "$dir/text.sld"
for bad in old text missing; do
    status=0
    "$tool" "$dir/$bad.sld" "$dir/$bad.png" 2> "$dir/$bad.err" || status=$?
    [ "$status" = 1 ] || fail "$bad: status $status"
    [ -s "$dir/$bad.err" ] || fail "$bad: no message"
    [ ! -e "$dir/$bad.png" ] || fail "$bad: a PNG was written"
done
grep -q "not an AutoCAD slide of level 2" "$dir/old.err" || fail "old: unclear message"

status=0
"$tool" "$dir/good.sld" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "usage: status $status"
rm -rf "$dir"
echo ok
