#!/usr/bin/env bash
# Installs the build into a scratch folder (what `make install DESTDIR=...` does), checks
# what landed there and plays a headless match with the installed binary, far from the
# source tree, so it can only find the installed assets.
#   installed-game.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 app_id=$3
scratch=$(mktemp -d /tmp/floodtower-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr > "$scratch/install.log"
usr=$scratch/root/usr
game=$usr/bin/floodtower
[ -x "$game" ] || fail "no installed binary"
[ -f "$usr/share/floodtower/assets/config/Config.json" ] || fail "no installed assets"
ls "$usr"/share/floodtower/assets/levels/*.json > /dev/null || fail "no installed levels"
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
man=$usr/share/man/man6/floodtower.6
for f in "$desktop" "$metainfo" "$man"; do [ -s "$f" ] || fail "missing $f"; done

# Each icon is a PNG of its size (the width and height words of the IHDR chunk).
for n in 64 128 256; do
  icon=$usr/share/icons/hicolor/${n}x$n/apps/$app_id.png
  [ -s "$icon" ] || fail "missing $icon"
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$size" = "${n}x$n" ] || fail "$icon is $size, not ${n}x$n"
done

[ "$("$game" --version)" = "floodtower $version" ] || fail "--version says '$("$game" --version)'"
grep -q "floodtower $version" "$man" || fail "the manual page does not name version $version"
grep -q '^floodtower \\-\\-help | \\-\\-version' "$man" || fail "the manual page lacks the usage text"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$desktop"; fi
if command -v appstreamcli > /dev/null; then appstreamcli validate --no-net --explain "$metainfo" > "$scratch/appstream.log" \
  || { cat "$scratch/appstream.log"; fail "AppStream data not valid"; }; fi

# A headless match from the installed binary, run from the scratch folder.
cd "$scratch"
"$game" --headless --autoplay --level 0 --seed 3 --max-seconds 120 --data-dir "$scratch/data" \
  --report "$scratch/report.jsonl" > "$scratch/match.log" 2>&1 || { cat "$scratch/match.log"; fail "the match failed"; }
grep -q '"level"' "$scratch/report.jsonl" || { cat "$scratch/match.log"; fail "the match wrote no report"; }
# Without its assets the installed game cannot start: it found them beside itself, not elsewhere.
mv "$usr/share/floodtower/assets" "$scratch/moved-assets"
if "$game" --headless --autoplay --level 0 --max-seconds 1 --data-dir "$scratch/data2" > "$scratch/no-assets.log" 2>&1; then
  fail "the installed game played without its installed assets"
fi
echo "installed game played a match"
