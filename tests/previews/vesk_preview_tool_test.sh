#!/bin/sh
# vesk-preview: every sample drawing with a preview becomes a PNG of the preview's size; one
# without says so and exits 1; unreadable input or unwritable output exits 3; usage exits 2.
tool=$1
data=$2
dir=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# The width and height in a PNG's header.
png_size() {
    set -- $(od -An -tu1 -j16 -N8 "$1")
    echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

while read -r file size; do
    out="$dir/$(basename "$file").png"
    "$tool" "$data/$file" "$out" || fail "$file: status $?"
    [ "$(head -c 4 "$out" | tail -c 3)" = "PNG" ] || fail "$file: no PNG written"
    [ "$(png_size "$out")" = "$size" ] || fail "$file: $(png_size "$out"), not $size"
done <<LIST
acadsharp/sample_AC1014.dwg 184x66
acadsharp/sample_AC1015.dwg 184x66
acadsharp/sample_AC1018.dwg 184x66
acadsharp/sample_AC1021.dwg 256x94
acadsharp/sample_AC1024.dwg 256x94
acadsharp/sample_AC1027.dwg 256x94
acadsharp/sample_AC1032.dwg 256x94
acadsharp/empty.dwg 256x91
ezdxf/dimtad-dimjust.dwg 512x318
ezdxf/807_1.dwg 512x265
ezdxf/text_fonts.dxf 64x33
LIST

expect() {
    want=$1 name=$2
    shift 2
    status=0
    "$tool" "$@" 2> "$dir/$name.err" || status=$?
    [ "$status" = "$want" ] || fail "$name: status $status, not $want"
    [ -s "$dir/$name.err" ] || fail "$name: no message"
}
expect 1 none "$data/acadsharp/BLOCKPOLARPARAMETER.dwg" "$dir/none.png"
grep -q "holds no preview" "$dir/none.err" || fail "none: unclear message"
[ ! -e "$dir/none.png" ] || fail "none: a PNG was written"
printf 'AC1009 and the rest of an old drawing' > "$dir/old.dwg"
expect 1 old "$dir/old.dwg" "$dir/old.png"
expect 3 missing "$dir/missing.dwg" "$dir/missing.png"
expect 3 directory "$dir" "$dir/directory.png"
expect 3 unwritable "$data/acadsharp/empty.dwg" "$dir/no/such/folder/out.png"
[ ! -e "$dir/no" ] || fail "unwritable: something was made"
expect 2 usage "$data/acadsharp/empty.dwg"
rm -rf "$dir"
echo ok
