# Sourced by the scripts that run a Windows test program: under ctest -j with
# the seats listed as its resources (scripts/lib/wine-session.sh), ctest hands each test
# a seat, and the test runs on that seat's display and prefix. Run by hand in
# a session, a test stays on the session's display and prefix.

if [ -n "${CTEST_RESOURCE_GROUP_0_SEAT:-}" ] && [ -n "${TARVELLO_SEATS:-}" ]; then
  wine_seat_id=${CTEST_RESOURCE_GROUP_0_SEAT#id:}
  wine_seat_id=${wine_seat_id%%,*}
  source "$TARVELLO_SEATS/$wine_seat_id.env" || exit 1
fi

# Runs a test program under Wine. Wine closes a desktop a second after the
# last program on it ends; a program that starts at that moment keeps a
# desktop without a desktop window, and can make no window at all. The test
# programs then end with code 75 (they say so); such a run is started again,
# on a desktop that is whole.
wine_run_test() {  # PROGRAM [ARGUMENTS...]
  local attempt status
  for attempt in 1 2 3; do
    "$WINELOADER" "$@"
    status=$?
    [ "$status" = 75 ] || return "$status"
    echo "== the desktop closed under the test; starting it again ==" >&2
  done
  return "$status"
}
