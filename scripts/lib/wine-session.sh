# Sourced by the project's scripts: a private Wine prefix and, when asked,
# a virtual X display of our own with a light window manager on it, as a
# Linux user's desktop has; all stopped again by wine_session_stop.
#
#   wine_session_start [--virtual-display] [WIDTHxHEIGHT] [--bare]
#   wine_seats_start N WIDTHxHEIGHT     (after wine_session_start --virtual-display)
#   wine_session_stop
#
# --bare leaves the virtual display without a window manager.
# Exports WINEPREFIX, WINELOADER, WINEDLLOVERRIDES, WINEDEBUG and DISPLAY.
#
# Seats are for tests run side by side (ctest -j): each seat is a display with
# the window manager and a Wine prefix with its own wineserver,
# described in $TARVELLO_SEATS/ID.env; $TARVELLO_SEATS/resources.json lists
# them as ctest's resources. scripts/lib/wine-seat.sh puts a test on its seat.

wine_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$wine_session_root/scripts/lib/kernel-32bit.sh"
source "$wine_session_root/scripts/lib/wine-prefix.sh"
wine_session_pids=()      # X servers and window managers, stopped last
wine_session_prefixes=()  # prefixes whose wineserver runs

# Starts an X server on a free display number (and the window manager on it
# unless --bare); sets wine_display to ":N".
wine_display_start() {  # WIDTHxHEIGHT [--bare]
  local size=$1 bare=${2:-} display number xvfb tries=0
  # The server chooses a free display number itself and writes it once it
  # takes connections, so two sessions starting at once never share one.
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  until [ -s "$number" ] || ! kill -0 "$xvfb" 2>/dev/null || [ $tries -gt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  display=$(head -n 1 "$number")
  rm -f "$number"
  wine_session_pids+=("$xvfb")
  if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    echo "the virtual display did not start" >&2
    return 1
  fi
  wine_display=":$display"
  [ "$bare" = --bare ] && return 0

  # Debian's own configuration of the manager, as a user who installed it has,
  # never the calling user's. A manager that ends at once (the display still
  # settling) is started again.
  local manager attempt
  for attempt in 1 2 3; do
    DISPLAY=":$display" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
    manager=$!
    tries=0
    # The manager is in charge once the root window names its check window.
    until DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      tries=$((tries + 1))
      kill -0 "$manager" 2>/dev/null && [ $tries -le 300 ] || break
      sleep 0.1
    done
    if kill -0 "$manager" 2>/dev/null && [ $tries -le 300 ]; then
      wine_session_pids+=("$manager")
      return 0
    fi
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
  done
  echo "the window manager did not start on :$display" >&2
  return 1
}

wine_session_start() {
  local virtual=0 size=1920x1080 bare=
  while [ $# -gt 0 ]; do
    case "$1" in
      --virtual-display) virtual=1 ;;
      --bare) bare=--bare ;;
      *x*) size=$1 ;;
    esac
    shift
  done

  export WINEPREFIX=${TARVELLO_WINEPREFIX:-$wine_session_root/build/wineprefix}
  export WINELOADER=/usr/lib/wine/wine64
  # Wine's .NET and HTML add-ons cannot be downloaded here and are not needed.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=${WINEDEBUG:--all}
  # A language without Cyrillic, so that texts must come through the Unicode APIs.
  export LANG=${TARVELLO_LANG:-en_US.UTF-8}
  unset LC_ALL

  if [ "$virtual" = 1 ]; then
    wine_display_start "$size" $bare || return 1
    export DISPLAY=$wine_display
  fi

  local prefix_version=3 remake=0
  [ "$(cat "$WINEPREFIX/.tarvello-ready" 2>/dev/null)" != "$prefix_version" ] && remake=1
  # A prefix made before the 32-bit Wine was installed cannot run 32-bit programs.
  if [ -x /usr/lib/wine/wine ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ] && kernel_runs_32bit; then remake=1; fi
  if [ "$remake" = 1 ]; then
    echo "making the Wine prefix $WINEPREFIX" >&2
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1
    wine_session_install_fonts
    wine_session_private_desktop
    /usr/lib/wine/wineserver -w
    echo "$prefix_version" >"$WINEPREFIX/.tarvello-ready"
  fi
  wine_prefix_serve "$WINEPREFIX"
}

# Keeps one server for the prefix while the session lasts: later starts are
# much faster. Its services start here too, with no output attached, so that
# they never hold open the pipes of a program run later (ctest would wait on them).
# The services live on one display: every program of the prefix must use that one.
wine_prefix_serve() {  # PREFIX [DISPLAY]
  WINEPREFIX=$1 /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  WINEPREFIX=$1 DISPLAY=${2:-$DISPLAY} "$WINELOADER" wineboot </dev/null >/dev/null 2>&1
  wine_session_prefixes+=("$1")
}

# N seats for tests run side by side, the first on the session's own display
# and prefix; the others' prefixes are copies of the session's.
wine_seats_start() {  # N WIDTHxHEIGHT
  local count=$1 size=$2 id prefix display
  export TARVELLO_SEATS=$wine_session_root/build/seats
  wine_session_seats_made=1
  rm -rf "$TARVELLO_SEATS"
  mkdir -p "$TARVELLO_SEATS"
  local seats='{"version": {"major": 1, "minor": 0}, "local": [{"seat": ['
  for ((id = 0; id < count; id++)); do
    if [ "$id" = 0 ]; then
      prefix=$WINEPREFIX
      display=$DISPLAY
    else
      prefix=$WINEPREFIX-seat-$id
      wine_prefix_copy "$WINEPREFIX" "$prefix" "seat" || return 1
      wine_display_start "$size" || return 1
      display=$wine_display
      wine_prefix_serve "$prefix" "$display"
    fi
    printf 'export DISPLAY=%s\nexport WINEPREFIX=%s\n' "$display" "$prefix" >"$TARVELLO_SEATS/$id.env"
    [ "$id" = 0 ] || seats+=', '
    seats+="{\"id\": \"$id\", \"slots\": 1}"
  done
  echo "$seats]}]}" >"$TARVELLO_SEATS/resources.json"
}

# Wine's own raster and TrueType fonts, with the Cyrillic raster faces that a
# Windows system with Cyrillic support has, so "Courier" and "MS Sans Serif"
# in the Cyrillic character set are the real faces, not a stand-in.
wine_session_install_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/* "$fonts/"
  "$WINELOADER" reg add "$key" /v "Courier (Cyrillic)" /t REG_SZ /d courer.fon /f </dev/null >/dev/null 2>&1
  "$WINELOADER" reg add "$key" /v "MS Sans Serif (Cyrillic)" /t REG_SZ /d sserifer.fon /f </dev/null >/dev/null 2>&1
}

# The prefix's Desktop is a folder of its own, not a link to the user's home:
# the file manager's tests make and rename files there, and two sessions (or
# the user's own files) must never meet in one folder.
wine_session_private_desktop() {
  local user desktop
  for user in "$WINEPREFIX"/drive_c/users/*; do
    desktop="$user/Desktop"
    if [ -L "$desktop" ]; then
      rm "$desktop"
      mkdir "$desktop"
    fi
  done
}

wine_session_stop() {
  local prefix pid
  for prefix in "${wine_session_prefixes[@]}" ${WINEPREFIX:+"$WINEPREFIX"}; do
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  wine_session_prefixes=()
  # Window managers and X servers, newest first.
  for ((pid = ${#wine_session_pids[@]} - 1; pid >= 0; pid--)); do
    kill "${wine_session_pids[$pid]}" 2>/dev/null || true
    wait "${wine_session_pids[$pid]}" 2>/dev/null || true
  done
  wine_session_pids=()
  if [ "${wine_session_seats_made:-0}" = 1 ]; then rm -rf "$TARVELLO_SEATS"; fi
  wine_session_seats_made=0
}
