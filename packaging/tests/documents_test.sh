#!/usr/bin/env bash
# What is installed beside the program says what the program says: every option that
# --help lists has its entry in the man page, the README's table and the zsh completion,
# which zsh reads without a fault (both completions are also tried in their shells); the
# version and the day of release are the same in --version, the man page, the metainfo,
# the package's changelog and CHANGELOG.md; the metainfo's screenshots are there at their
# size.
#   documents_test.sh DOMINO_COLORS BUILT_DIR SOURCE_DIR VERSION DATE APP_ID
set -uo pipefail
tool=$1 built=$2 source=$3 version=$4 date=$5 id=$6
fail=0
differ() {  # WHAT GOT EXPECTED
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', expected '$3'" >&2
    fail=1
  fi
}
options() { grep -oE -- '--[a-z][a-z-]*' | sort -u | paste -sd ' '; }

help_options=$("$tool" --help | options)
# The man page's entries: the tag line after each .TP of its options.
man_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$built/domino-colors.1" |
              awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' | sed 's/\\-/-/g' | options)
differ "the man page's options" "$man_options" "$help_options"
zsh_options=$(grep -E "^ +['\"]" "$source/packaging/completion.zsh" | options)
differ "the zsh completion's options" "$zsh_options" "$help_options"
zsh -n "$source/packaging/completion.zsh" || { echo "FAIL: the zsh completion" >&2; fail=1; }
readme_options=$(sed -n '/^## Host options/,/^### /p' "$source/README.md" | grep '^|' | options)
differ "the README's table of host options" "$readme_options" "$help_options"

differ "--version" "$("$tool" --version)" "domino-colors $version"
differ "the man page's title line" "$(grep '^\.TH' "$built/domino-colors.1")" \
       ".TH DOMINO\\-COLORS 1 \"$date\" \"domino\\-colors $version\" \"User Commands\""
differ "the metainfo's newest release" \
       "$(grep -m1 -oE '<release version="[^"]*" date="[^"]*"' "$built/$id.metainfo.xml")" \
       "<release version=\"$version\" date=\"$date\""
differ "the package's changelog" "$(zcat "$built/changelog.gz" | head -1)" \
       "domino-colors ($version) unstable; urgency=medium"
differ "the package changelog's day" \
       "$(date -u -d "$(zcat "$built/changelog.gz" | grep -m1 '^ -- ' | sed 's/.*>  //')" +%F)" \
       "$date"
differ "CHANGELOG.md's newest release" \
       "$(grep -m1 -E '^## \[[0-9]' "$source/CHANGELOG.md")" "## [$version] - $date"
# The metainfo's screenshots are pictures of the source's docs/, at the size it gives.
homepage=$(grep -oE '<url type="homepage">[^<]*' "$built/$id.metainfo.xml" | sed 's/.*>//')
screenshots=$(grep -oE '<image type="source" width="[0-9]+" height="[0-9]+">[^<]*' \
              "$built/$id.metainfo.xml" | sed -E 's/.*width="([0-9]+)" height="([0-9]+)">/\1x\2 /')
[ -n "$screenshots" ] || { echo "FAIL: the metainfo has no screenshot" >&2; fail=1; }
while read -r size address; do
  [ -n "$size" ] || continue
  picture=$source/${address#"$homepage"}
  differ "the size of $address" \
         "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$picture" 2>/dev/null)" \
         "$size"
done <<<"$screenshots"

[ "$fail" -eq 0 ] && echo "documents: ok"
exit "$fail"
