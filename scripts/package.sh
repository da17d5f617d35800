#!/bin/sh
# Builds the program without the developer tools and stages it as a package: one folder
# <distpath>/CorvellaApp/ or one self-extracting file <distpath>/CorvellaApp.
#
#   package.sh --onedir|--onefile [--windowed] [--noconfirm] --name NAME --paths PROJECT
#              --distpath OUT --workpath WORK [--specpath WORK] [--icon FILE]
#              [--add-data SOURCE:PATH_IN_PACKAGE ...] [--prebuilt PROGRAM] ENTRY
#
# --prebuilt stages an already built program instead of building one.
set -eu

layout=onefile
name=CorvellaApp
project=
distpath=
workpath=
icon=
prebuilt=
entry=
data_list=$(mktemp)
trap 'rm -f "$data_list"' EXIT

while [ $# -gt 0 ]; do
  case "$1" in
    --onedir) layout=onedir ;;
    --onefile) layout=onefile ;;
    --windowed|--noconfirm) ;;
    --name) name=$2; shift ;;
    --paths) project=$2; shift ;;
    --distpath) distpath=$2; shift ;;
    --workpath) workpath=$2; shift ;;
    --specpath) shift ;;
    --icon) icon=$2; shift ;;
    --add-data) printf '%s\n' "$2" >> "$data_list"; shift ;;
    --prebuilt) prebuilt=$2; shift ;;
    -*) echo "package.sh: unknown option $1" >&2; exit 2 ;;
    *) entry=$1 ;;
  esac
  shift
done

case "$name" in
  ''|*/*|.*) echo "package.sh: bad name '$name'" >&2; exit 2 ;;
esac
[ -n "$distpath" ] && [ -n "$workpath" ] || { echo "package.sh: --distpath and --workpath are required" >&2; exit 2; }
[ -n "$entry" ] && [ -f "$entry" ] || { echo "package.sh: entry point not found: $entry" >&2; exit 2; }
[ -n "$project" ] || project=$(pwd)

mkdir -p "$distpath" "$workpath"
if [ -n "$prebuilt" ]; then
  program=$prebuilt
else
  # The program handed out is built with the hardening Debian gives its own packages: checked
  # buffer functions, stack protection, and a relocation table made read-only at start. It
  # reads only the files it carries: no source tree of this machine is named to it.
  cmake -S "$project" -B "$workpath" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVELLA_DEVELOPER_MODE=OFF \
    -DCORVELLA_SOURCE_TREE=OFF \
    -DCORVELLA_BUILD_TESTS=OFF -DCORVELLA_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
  cmake --build "$workpath" --target corvella
  program=$workpath/corvella
fi
[ -x "$program" ] || { echo "package.sh: no program at $program" >&2; exit 1; }

stage=$workpath/stage
rm -rf "$stage"
mkdir -p "$stage"
cp "$program" "$stage/$name"
chmod 755 "$stage/$name"
# The symbols only make the package larger; a stand-in that is no ELF program stays as it is.
if command -v strip >/dev/null 2>&1 && [ "$(head -c 4 "$stage/$name" | od -An -c | tr -d ' ')" = '177ELF' ]; then
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/$name"
fi
: > "$stage/corvella.packaged"
# SOURCE:PATH, split at the last colon; a path in the package never climbs out of it.
while IFS= read -r pair; do
  source=${pair%:*}
  target=${pair##*:}
  case "$target" in
    /*|..|../*|*/../*|*/..) echo "package.sh: bad path in package: $target" >&2; exit 2 ;;
  esac
  mkdir -p "$stage/$(dirname "$target")"
  cp "$source" "$stage/$target"
done < "$data_list"
if [ -n "$icon" ]; then
  cp "$icon" "$stage/$(basename "$icon")"
fi

if [ "$layout" = onedir ]; then
  rm -rf "${distpath:?}/$name"
  mv "$stage" "$distpath/$name"
  echo "Packaged folder: $distpath/$name"
  exit 0
fi

# One file: a launcher script followed by the program's folder as a gzip-compressed tar. It
# unpacks into a private temporary folder, runs the program there with
# CORVELLA_EXECUTABLE_DIR naming the launcher's own folder, and removes the folder at exit.
out=$distpath/$name
tmp_out=$out.part
cat > "$tmp_out" <<'LAUNCHER'
#!/bin/sh
here=$(cd "$(dirname "$0")" && pwd)
# The program and its templates are unpacked where only this user can read them: the folder
# is 0700 before anything goes in, and tar, which would set it from the archive, may not widen it.
umask 077
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/corvella.XXXXXX") || exit 1
trap 'rm -rf "$unpacked"' EXIT
trap 'exit 130' INT TERM HUP
chmod 700 "$unpacked" || exit 1
line=$(awk '/^__CORVELLA_PAYLOAD__$/ { print NR + 1; exit }' "$0")
tail -n +"$line" "$0" | gzip -dc | tar -xf - -C "$unpacked" --no-same-owner --no-same-permissions || exit 1
chmod 700 "$unpacked" || exit 1
CORVELLA_EXECUTABLE_DIR=$here "$unpacked/NAME_PLACEHOLDER" "$@"
exit $?
__CORVELLA_PAYLOAD__
LAUNCHER
sed -i "s/NAME_PLACEHOLDER/$name/" "$tmp_out"
tar -cf - -C "$stage" . | gzip -9 >> "$tmp_out"
chmod 755 "$tmp_out"
mv "$tmp_out" "$out"
rm -rf "$stage"
echo "Packaged file: $out"
