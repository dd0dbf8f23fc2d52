#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# player find there: the program, its menu entry, icons, metadata, manual and
# documents, each validated; then starts the installed program with --guide
# and waits for it to name the help document it loaded from that prefix.
# Usage: install_layout.sh CMAKE BUILD_DIR
set -uo pipefail
cmake="$1"
build="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestamo-install-XXXXXX")"
# The program reports its own folder with links resolved.
work="$(cd "$work" && pwd -P)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

prefix="$work/prefix"
if ! timeout 120 "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install $build --prefix $prefix"
  exit 1
fi

id=org.kestamo.Kestamo
sizes=(16 32 48 64 128 256)
files=(bin/kestamo "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
       share/man/man6/kestamo.6 share/kestamo/HelpReadMe.txt share/kestamo/ErrorSolutions.txt)
for s in "${sizes[@]}"; do files+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
for f in "${files[@]}"; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/kestamo" ] || fail "bin/kestamo is not executable"
# Sound and the match record are modules the program loads from its library folder.
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
for module in kestamo-sound.so kestamo-record.so; do
  [ -f "$prefix/$libdir/kestamo/$module" ] || fail "not installed: $libdir/kestamo/$module"
done

for s in "${sizes[@]}"; do
  icon="$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png"
  [ -f "$icon" ] || continue
  got="$(identify -format '%m %wx%h' "$icon" 2>&1)"
  [ "$got" = "PNG ${s}x${s}" ] || fail "$icon is '$got', not a ${s}x${s} PNG"
done

desktop="$prefix/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate exited non-zero"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop file does not name the icon $id"
fi

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  out="$(timeout 60 appstreamcli validate --no-net "$metainfo" 2>&1)" \
    || fail "appstreamcli validate: $out"
fi

man="$prefix/share/man/man6/kestamo.6"
if [ -f "$man" ]; then
  out="$(groff -man -Tutf8 -ww -z "$man" 2>&1)"
  [ -z "$out" ] || fail "groff warns about the manual: $out"
  out="$(MANWIDTH=80 timeout 60 man -l "$man" 2>&1 >/dev/null)"
  [ -z "$out" ] || fail "man -l: $out"
  grep -qF "$prefix/share/kestamo/HelpReadMe.txt" "$man" \
    || fail "the manual does not name the installed help document"
fi

# Starts PROGRAM --guide in a fresh home whose data folder is as a previous
# start leaves it (so no first-run box waits for a click), with DATA_DIRS as
# the system's data folders, waits up to 30 s for the help view's first line,
# then ends it. Succeeds when that line holds PATTERN.
guide_names() {
  local program="$1" pattern="$2" name="$3" data_dirs="${4:-$work/no-system-data}"
  local home="$work/home-$name" log="$work/guide-$name.log"
  mkdir -p "$home/data/kestamo/Data" "$home/config" "$work/no-system-data"
  chmod 700 "$home"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_DIRS="$data_dirs" XDG_RUNTIME_DIR="$home" \
    QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="kestamo.help.info=true" \
    timeout -s KILL 60 "$program" --guide >"$log" 2>&1 &
  pid=$!
  local seen=1
  for _ in $(seq 300); do
    grep -q "^kestamo.help: " "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -qF -- "$pattern" "$log" && seen=0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  if [ "$seen" -ne 0 ]; then
    echo "--- output of $program --guide:"
    cat "$log"
  fi
  return "$seen"
}

doc="share/kestamo/HelpReadMe.txt"
if [ -x "$prefix/bin/kestamo" ]; then
  guide_names "$prefix/bin/kestamo" "kestamo.help: help document loaded from $prefix/$doc" installed \
    || fail "the installed program did not load $prefix/$doc"

  # The same check must fail without the document: the program then names
  # where it looked instead.
  scratch="$work/scratch"
  cp -a "$prefix" "$scratch"
  rm -f "$scratch/$doc"
  guide_names "$scratch/bin/kestamo" "kestamo.help: no help document in" missing \
    || fail "without $doc the program did not say where it looked"
  if grep -q "help document loaded from" "$work/guide-missing.log"; then
    fail "without $doc the program still loaded a help document"
  fi
  grep -qF "$scratch/$doc" "$work/guide-missing.log" \
    || fail "without $doc the program did not name $scratch/$doc among the places it looked"

  # Last, the desktop's data folders.
  mkdir -p "$work/system-data/kestamo"
  cp "$prefix/$doc" "$work/system-data/kestamo/"
  guide_names "$scratch/bin/kestamo" \
    "kestamo.help: help document loaded from $work/system-data/kestamo/HelpReadMe.txt" system \
    "$work/no-system-data:$work/system-data" \
    || fail "the program did not find the guide in XDG_DATA_DIRS"
fi

# A build folder works too: the copy beside the program comes first.
built="$(cd "$build" && pwd -P)"
if [ -x "$built/kestamo" ] && [ -f "$built/HelpReadMe.txt" ]; then
  guide_names "$built/kestamo" "kestamo.help: help document loaded from $built/HelpReadMe.txt" build \
    "$work/system-data" \
    || fail "the program in the build folder did not load the guide beside it"
fi

if [ "$status" -eq 0 ]; then
  echo "installed ${#files[@]} files into a temporary prefix; all present and valid; the installed program found its guide"
fi
exit "$status"
