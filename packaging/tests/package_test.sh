#!/usr/bin/env bash
# The Debian package as a packager checks it: built with cpack from this build, its control
# fields and its files exactly, the unpacked program run headless against the built one, and
# lintian, desktop-file-validate, appstreamcli and man without a complaint.
#   package_test.sh BUILD_DIR DOMINO_COLORS VERSION APP_ID "ICON SIZES"
set -uo pipefail
build=$1 tool=$2 version=$3 id=$4 sizes=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
complain() {
  echo "FAIL: $*" >&2
  fail=1
}
differ() {  # WHAT GOT EXPECTED
  [ "$2" = "$3" ] || complain "$1: got '$2', expected '$3'"
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  complain "cpack failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/domino-colors_${version}_${arch}.deb
[ -f "$deb" ] || { complain "no $deb; cpack made: $(ls "$work/out")"; exit 1; }

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
differ Package "$(field Package)" domino-colors
differ Version "$(field Version)" "$version"
differ Architecture "$(field Architecture)" "$arch"
differ Section "$(field Section)" graphics
differ Priority "$(field Priority)" optional
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  complain "Maintainer is not a name and an address: '$(field Maintainer)'"
[[ $(field Homepage) =~ ^https:// ]] || complain "Homepage is not a web address: '$(field Homepage)'"
description=$(field Description)
[ "$(head -1 <<<"$description")" != "" ] || complain "no short description"
[ "$(tail -n +2 <<<"$description" | grep -c .)" -ge 5 ] ||
  complain "the long description is missing or short: '$description'"
# Depends, worked out from the shared libraries the program links.
IFS=, read -ra depends <<<"$(field Depends)"
for library in libc6 libstdc++6 libsdl2-2.0-0 libsixel1 zlib1g; do
  found=0
  for dependency in "${depends[@]}"; do
    [[ ${dependency# } == "$library (>= "*")" ]] && found=1
  done
  [ "$found" -eq 1 ] || complain "Depends lacks $library with a version: '$(field Depends)'"
done

# The files, exactly: the program and what a desktop needs of it, nothing of the build.
{
  echo ./usr/bin/domino-colors
  echo "./usr/share/applications/$id.desktop"
  echo ./usr/share/bash-completion/completions/domino-colors
  echo ./usr/share/doc/domino-colors/changelog.gz
  echo ./usr/share/doc/domino-colors/copyright
  for size in $sizes; do echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done
  echo ./usr/share/man/man1/domino-colors.1.gz
  echo "./usr/share/metainfo/$id.metainfo.xml"
  echo ./usr/share/zsh/vendor-completions/_domino-colors
} | sort >"$work/expected-files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
diff -u "$work/expected-files" "$work/files" >&2 || complain "the package's files differ"
dpkg-deb -c "$deb" | awk '{ print $1, $2 }' | sort -u >"$work/modes"
differ "owners and modes" "$(paste -sd ' ' "$work/modes")" \
       "-rw-r--r-- root/root -rwxr-xr-x root/root drwxr-xr-x root/root"

# The unpacked program runs as the built one does.
dpkg-deb -x "$deb" "$work/root"
installed=$work/root/usr/bin/domino-colors
differ "the unpacked --version" "$("$installed" --version)" "domino-colors $version"
# New colours on the board, the help page in text mode, and the way out: each the same in
# the unpacked program as in the built one, and as it should be.
while read -r keys expected; do
  "$installed" --headless --keys "$keys" --dump "$work/installed.json" \
    --screenshot "$work/installed.png" || complain "the unpacked program failed on '$keys'"
  "$tool" --headless --keys "$keys" --dump "$work/built.json" --screenshot "$work/built.png" ||
    complain "the built program failed on '$keys'"
  cmp -s "$work/installed.json" "$work/built.json" ||
    complain "the unpacked program's dump differs after '$keys'"
  cmp -s "$work/installed.png" "$work/built.png" ||
    complain "the unpacked program's picture differs after '$keys'"
  python3 -c '
import json, sys
dump, want = json.load(open(sys.argv[1])), json.loads(sys.argv[2])
wrong = {k: dump.get(k) for k in want if dump.get(k) != want[k]}
sys.exit(f"got {wrong}, expected {want}" if wrong else 0)' "$work/installed.json" "$expected" ||
    complain "the unpacked program's dump after '$keys'"
done <<'CASES'
R12{Enter}0{Enter}2{Enter} {"end": "waiting", "display_mode": "graphics", "screen_background": 12, "screen_palette": 0}
H {"end": "waiting", "display_mode": "text80", "bios_mode": 2}
Q {"end": "normal", "completion_code": 0, "display_mode": "launch", "bios_mode": 3}
CASES
readelf -S "$installed" | grep -q '\.debug_' && complain "the program is not stripped"

# Icons of the size their folder names.
for size in $sizes; do
  png=$work/root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  differ "the ${size}x$size icon's size" \
         "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")" \
         "${size}x$size"
done

# The desktop entry starts the unpacked program and names its icons; the metainfo names the
# entry.
entry=$work/root/usr/share/applications/$id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$work/root/usr/bin/${exec_line%% *}" ] || complain "Exec=$exec_line is not the program"
differ "the entry's icon" "$(sed -n 's/^Icon=//p' "$entry")" "$id"
differ "the metainfo's launchable" \
       "$(grep -oE '<launchable type="desktop-id">[^<]*' "$work/root/usr/share/metainfo/$id.metainfo.xml")" \
       "<launchable type=\"desktop-id\">$id.desktop"

# The validators.
lintian --fail-on error,warning --info "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian" >&2; complain "lintian"; }
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" >&2 ||
  complain "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" \
  >"$work/appstream" 2>&1 || { cat "$work/appstream" >&2; complain "appstreamcli validate"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$work/root/usr/share/man/man1/domino-colors.1.gz" >/dev/null 2>"$work/man"
[ -s "$work/man" ] && { cat "$work/man" >&2; complain "man --warnings"; }

[ "$fail" -eq 0 ] && echo "package: ok ($(basename "$deb"))"
exit "$fail"
