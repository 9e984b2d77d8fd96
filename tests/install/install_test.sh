#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree:
# the files, the desktop entry and AppStream data, then a copy of the tree
# moved away from the build, started under its own X server.
#   install_test.sh BUILD BINDIR PRIVATEDIR DATADIR "ICON SIZES" PRIVATE-FILE...
set -euo pipefail
build="$1" bindir="$2" privatedir="$3" datadir="$4" sizes="$5"
shift 5
private_files=("$@")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

stage="$work/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# The check program is installed only for this test, beside the program.
cmake --install "$build" --prefix "$stage" --component installed-check >/dev/null

# PNG width and height from the header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

for file in "$bindir/veltrano" "$datadir/applications/veltrano.desktop" \
            "$datadir/metainfo/example.veltrano.veltrano.metainfo.xml"; do
  [[ -f "$stage/$file" ]] || fail "$file not installed"
done
[[ -x "$stage/$bindir/veltrano" ]] || fail "$bindir/veltrano is not executable"
[[ -x "$stage/$bindir/veltrano-check" ]] || fail "$bindir/veltrano-check is not installed beside veltrano"
for file in "${private_files[@]}"; do
  [[ -f "$stage/$privatedir/$file" ]] || fail "$privatedir/$file not installed"
done
for size in $sizes; do
  icon="$datadir/icons/hicolor/${size}x${size}/apps/veltrano.png"
  if [[ ! -f "$stage/$icon" ]]; then
    fail "$icon not installed"
  elif [[ "$(png_size "$stage/$icon")" != "${size}x${size}" ]]; then
    fail "$icon is $(png_size "$stage/$icon"), not ${size}x${size}"
  fi
done

desktop-file-validate "$stage/$datadir/applications/veltrano.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$stage/$datadir/metainfo/example.veltrano.veltrano.metainfo.xml" || fail "metainfo does not validate"
grep -q '^Exec=veltrano$' "$stage/$datadir/applications/veltrano.desktop" || fail "the entry must start veltrano without a file"

# Move the tree: nothing may lead back to the build folder or the first prefix.
moved="$work/moved"
cp -a "$stage" "$moved"
rm -rf "$stage"

# The script check needs no display: run it with none.
"$here/check_run.sh" "$moved/$bindir/veltrano-check" "$work" || fail "the installed veltrano-check did not run as it should"

xvfb-run -a -s "-screen 0 1280x1024x24" "$here/installed_run.sh" "$moved/$bindir" \
  "$moved/$privatedir/${private_files[0]}" || fail "the installed program did not run as it should"

exit "$failed"
