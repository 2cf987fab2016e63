# Sourced by the project's scripts: a Wine prefix made from another in a
# second or so, for a test that needs a prefix of its own.
#
#   wine_prefix_copy SOURCE COPY STAMP
#
# The system's files are shared with the source through hard links (no test
# writes them); the registry, settings files and the users' folders are
# copies. The copy is made again when STAMP or the source's own stamp changes.
# Expects WINELOADER; stops any server still running in COPY first.

wine_prefix_copy() {
  local source=$1 copy=$2 stamp="$3 $(cat "$1/.tarvello-ready" 2>/dev/null)"
  # A source made anew with 32-bit support makes the copy anew too.
  [ -d "$source/drive_c/windows/syswow64" ] && stamp="$stamp wow64"
  [ "$(cat "$copy/.tarvello-copy" 2>/dev/null)" = "$stamp" ] && return 0
  WINEPREFIX=$copy /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "$copy"
  mkdir -p "$copy/drive_c"
  cp -a "$source"/*.reg "$source/.update-timestamp" "$source/dosdevices" "$copy/" || return 1
  cp -al "$source/drive_c/windows" "$copy/drive_c/" || return 1
  # The settings files are written in place; they must not reach the source.
  local ini dir
  for ini in "$copy"/drive_c/windows/*.ini; do cp --remove-destination "$source/drive_c/windows/$(basename "$ini")" "$ini"; done
  for dir in "$source"/drive_c/*; do
    [ "$(basename "$dir")" = windows ] || cp -a "$dir" "$copy/drive_c/"
  done
  echo "$stamp" >"$copy/.tarvello-copy"
}
