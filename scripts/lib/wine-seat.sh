# Sourced by the scripts that run a Windows test program: under ctest -j with
# the seats listed as its resources (scripts/lib/wine-session.sh), ctest hands each test
# a seat, and the test runs on that seat's display and prefix. Run by hand in
# a session, a test stays on the session's display and prefix.

if [ -n "${CTEST_RESOURCE_GROUP_0_SEAT:-}" ] && [ -n "${TARVELLO_SEATS:-}" ]; then
  wine_seat_id=${CTEST_RESOURCE_GROUP_0_SEAT#id:}
  wine_seat_id=${wine_seat_id%%,*}
  source "$TARVELLO_SEATS/$wine_seat_id.env" || exit 1
fi
