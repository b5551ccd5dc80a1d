#!/usr/bin/env bash
# The pictures and data in docs/ are what scripts/contact-sheet makes with the tool as it
# is now: the data byte for byte, the pictures pixel for pixel.
#   docs_pictures_test.sh SOURCE_DIR DOMINO_COLORS
set -euo pipefail
source_dir=$1
tool=$2
if ! command -v compare >/dev/null; then
  echo "not installed: imagemagick (scripts/dev installs it)" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

status=0
"$source_dir/scripts/contact-sheet" 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] && grep -q '^usage: ' "$work/usage" || fail "no usage line without a folder"

"$source_dir/scripts/contact-sheet" "$work/made" "$tool"
for data in contact-sheet.csv contact-sheet.json hue-circle.md; do
  cmp -s "$work/made/$data" "$source_dir/docs/$data" ||
    fail "docs/$data is not what the tool makes now: run scripts/contact-sheet docs"
done
[ "$(wc -l <"$work/made/contact-sheet.csv")" -eq 97 ] || fail "not 96 records and a header"
# The README shows the hue circle's table as it is made.
while IFS= read -r line; do
  grep -qxF -- "$line" "$source_dir/README.md" ||
    fail "the README's table of the hue circle lacks: $line (run scripts/contact-sheet docs)"
done <"$work/made/hue-circle.md"
for picture in contact-sheet.png window.png compare-monitors.png; do
  differ=$(compare -metric AE "$work/made/$picture" "$source_dir/docs/$picture" null: 2>&1) ||
    fail "docs/$picture differs from what the tool makes now ($differ pixels)"
done
[ "$(identify -format '%wx%h' "$work/made/window.png")" = 704x528 ] || fail "window.png's size"
# The sheet in two bands of eight, near a page's shape.
[ "$(identify -format '%wx%h' "$work/made/contact-sheet.png")" = 3024x3888 ] ||
  fail "contact-sheet.png is not the square layout"
echo "docs pictures: current"
