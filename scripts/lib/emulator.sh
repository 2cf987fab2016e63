# Sourced by scripts/test, scripts/test-32bit and scripts/stress-test: the
# 32-bit Windows suite on a machine whose kernel runs no 32-bit code, in a
# full-system emulator (qemu, without KVM) whose emulated processor does.
#
#   emulator_run_host_tests [CTEST_SELECTION...]
#   emulator_run_tests OUT ROUNDS [CTEST_SELECTION...]
#
# The guest is a Debian system built from this machine's own Debian archive
# (scripts/emulator/build-guest, its recipe) and kept outside the build trees,
# in $TARVELLO_EMULATOR_CACHE (default /var/cache/tarvello-emulator, or
# ~/.cache/tarvello-emulator for a user other than root), so that every
# checkout on the machine uses the one guest. It is built again when its
# recipe changes; its Wine prefix is made once, on its first boot, into a
# layer of its own over the image, made again when the project's prefix
# version (scripts/lib/wine-session.sh) changes. Every run boots a snapshot of
# that layer, so nothing a test does stays, and two runs may share the guest.
# The checkout is shared with the guest read-only, at the same path; the
# run's results go to OUT: serial.log (the guest's console), ctest-ROUND.log,
# LastTest-ROUND.log, status.
#
# The tests that need the host's compiler or binutils and no Wine
# ($emulator_host_tests) are left out of the guest: emulator_run_host_tests
# runs them natively.

emulator_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
emulator_host_tests='^(table|program)\.'
# The part of the suite that scripts/test runs in the emulator: the program's
# start and its ending from the menu, every inner window (the file manager
# among them, its items read from outside too), the console, script files,
# the wallpaper, the ending under way and the outside reader (and the large
# folders they read). scripts/test-32bit runs all. desktop.shell-view is left
# out: its type-ahead check fails there, each key taking longer than the
# list view's fixed time between the keys of one search.
emulator_part='^desktop\.(menus|inner-windows|console|script-files|background|ending|outside-reader)$'

# Runs here, natively, those of the selected 32-bit tests that need no Wine.
emulator_run_host_tests() {  # [CTEST_SELECTION...]
  local names
  names=$(ctest --test-dir "$emulator_root/build/win32" -N "$@" | awk '/^ *Test +#[0-9]+: / { print $3 }' |
    grep -E "$emulator_host_tests" | sed 's/\./\\./g' | paste -sd '|')
  [ -n "$names" ] || return 0
  ctest --test-dir "$emulator_root/build/win32" -R "^($names)\$" --output-on-failure --timeout 300
}

emulator_cache() {
  if [ -n "${TARVELLO_EMULATOR_CACHE:-}" ]; then
    echo "$TARVELLO_EMULATOR_CACHE"
  elif [ "$(id -u)" = 0 ]; then
    echo /var/cache/tarvello-emulator
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/tarvello-emulator"
  fi
}

# The guest's folder in the cache, named by its recipe.
emulator_guest_dir() {
  echo "$(emulator_cache)/guest-$(sha256sum "$emulator_root/scripts/emulator/build-guest" | cut -c 1-16)"
}

# The layer with the Wine prefix, named by the project's prefix version.
emulator_prefix_layer() {
  local version
  version=$(sed -n 's/.*local prefix_version=\([0-9][0-9]*\).*/\1/p' "$emulator_root/scripts/lib/wine-session.sh")
  [ -n "$version" ] || version=$(sha256sum "$emulator_root/scripts/lib/wine-session.sh" | cut -c 1-16)
  echo "$(emulator_guest_dir)/prefix-$version.qcow2"
}

emulator_say() { echo "== 32-bit suite in the emulator: $* =="; }

# Shows, line by line as they come, what the job prints between its markers,
# the start-up's own notes and any failure of the guest's kernel.
emulator_show_console() {
  local line shown=0
  while IFS= read -r line; do
    line=${line%$'\r'}
    case "$line" in
      @@tarvello-job-start*) shown=1 ;;
      @@tarvello-job-end*) shown=0 ;;
      *)
        if [ "$shown" = 1 ] || [[ "$line" =~ ^tarvello-init:|Kernel\ panic|Oops|BUG:|segfault\ at ]]; then
          printf '%s\n' "$line"
        fi
        ;;
    esac
  done
}

# Boots the guest on IMAGE (a snapshot of it unless SNAPSHOT is "write") and
# waits at most TIMEOUT seconds for it to power off; shows the job's own lines
# as they come; returns the job's status.
emulator_boot() {  # OUT IMAGE SNAPSHOT TIMEOUT
  local out=$1 image=$2 snapshot=$3 limit=$4 guest drive qemu_status status
  guest=$(dirname "$image")
  drive="file=$image,format=qcow2,if=virtio,cache=unsafe,discard=unmap"
  [ "$snapshot" = write ] || drive+=",snapshot=on"
  rm -f "$out/status" "$out/serial.log"
  # All that the guest shows goes to serial.log, and the job's part of it here.
  nice -n 10 timeout -k 30 "$limit" qemu-system-x86_64 \
    -machine pc -accel tcg,thread=multi -cpu max,smap=off -smp 2 -m 4G \
    -display none -vga none -monitor none -serial stdio -no-reboot -nic none \
    -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/usr/sbin/tarvello-init quiet loglevel=3 mitigations=off tsc=reliable tarvello.source=$emulator_root" \
    -drive "$drive" \
    -virtfs "local,path=$emulator_root,mount_tag=source,security_model=none,readonly=on,id=source" \
    -virtfs "local,path=$out,mount_tag=out,security_model=none,id=out" \
    </dev/null 2>&1 | tee "$out/serial.log" | emulator_show_console
  qemu_status=${PIPESTATUS[0]}
  status=$(cat "$out/status" 2>/dev/null)
  if [ -z "$status" ]; then
    if [ "$qemu_status" = 124 ] || [ "$qemu_status" = 137 ]; then
      echo "the guest ran past its $limit s and was stopped; the end of its console ($out/serial.log):"
    else
      echo "the guest stopped (qemu's status $qemu_status) before its job ended; the end of its console ($out/serial.log):"
    fi
    tail -n 40 "$out/serial.log" | tr -d '\r' | sed 's/^/   | /'
    return 1
  fi
  return "$status"
}

# Builds the guest and makes its prefix, where not done yet. Holds the
# cache's lock exclusively meanwhile; returns holding it shared, so that no
# other run deletes or rebuilds what this one boots. With "guest", only
# builds the guest.
emulator_prepare() {  # [guest]
  local cache guest layer start sudo_cmd=()
  cache=$(emulator_cache)
  guest=$(emulator_guest_dir)
  layer=$(emulator_prefix_layer)
  if [[ "$emulator_root" =~ [[:space:]] ]]; then
    echo "the checkout's path has a space in it, which the guest's start-up cannot be given: $emulator_root" >&2
    return 1
  fi
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  mkdir -p "$cache" || return 1
  exec {emulator_lock}>>"$cache/lock"
  if ! flock -x -n "$emulator_lock"; then
    emulator_say "waiting for another run that uses or builds the guest"
    flock -x "$emulator_lock"
  fi

  if [ ! -f "$guest/built" ]; then
    emulator_say "building the guest (once for its recipe: about 8 min and 2.5 GB, in $guest)"
    start=$SECONDS
    mkdir -p "$guest"
    if ! "${sudo_cmd[@]}" nice -n 10 "$emulator_root/scripts/emulator/build-guest" "$guest"; then
      echo "building the guest failed; the end of $guest/build.log:"
      tail -n 30 "$guest/build.log" | sed 's/^/   | /'
      return 1
    fi
    [ ${#sudo_cmd[@]} = 0 ] || "${sudo_cmd[@]}" chown -R "$(id -u):$(id -g)" "$guest"
    touch "$guest/built"
    emulator_say "the guest was built in $((SECONDS - start)) s"
    # Guests of other recipes go: every run holds the lock, so none is in use.
    local other
    for other in "$cache"/guest-*; do
      [ "$other" = "$guest" ] || "${sudo_cmd[@]}" rm -rf "$other"
    done
  fi
  [ "${1:-}" = guest ] && return 0

  if [ ! -f "$layer" ]; then
    emulator_say "making the Wine prefix in the guest (once: about 5 min)"
    start=$SECONDS
    local out=$emulator_root/build/emulator/prefix
    rm -rf "$out" "$layer.part"
    mkdir -p "$out"
    rm -f "$guest"/prefix-*.qcow2
    # The backing file is named relative to the layer, beside it.
    qemu-img create -q -f qcow2 -b base.img -F raw "$layer.part" || return 1
    printf 'job=prefix\n' >"$out/job.env"
    if ! emulator_boot "$out" "$layer.part" write 2700; then
      echo "making the guest's Wine prefix failed (see $out)"
      rm -f "$layer.part"
      return 1
    fi
    mv "$layer.part" "$layer"
    emulator_say "the prefix was made in $((SECONDS - start)) s"
  fi
  flock -s "$emulator_lock"
}

# Where the guest is not built yet, starts building it in the background
# (mostly downloading and unpacking), so that it is ready sooner; a later
# emulator_prepare waits for it. emulator_background_wait shows what it said.
emulator_build_in_background() {
  [ -f "$(emulator_guest_dir)/built" ] && return 0
  emulator_background_log=$emulator_root/build/emulator/guest-build.log
  mkdir -p "$(dirname "$emulator_background_log")"
  emulator_say "building the guest in the background meanwhile"
  emulator_prepare guest >"$emulator_background_log" 2>&1 </dev/null &
  emulator_background=$!
}

emulator_background_wait() {
  [ -n "${emulator_background:-}" ] || return 0
  kill -0 "$emulator_background" 2>/dev/null && emulator_say "waiting for the guest's build in the background"
  wait "$emulator_background"
  cat "$emulator_background_log"
  emulator_background=
}

emulator_run_tests() {  # OUT ROUNDS [CTEST_SELECTION...]
  local out=$1 rounds=$2 host_probe_ms= status start
  shift 2
  # The selection, less the tests that run here.
  set -- "$@" -E "$emulator_host_tests"
  emulator_background_wait
  emulator_prepare || return 1
  rm -rf "$out"
  mkdir -p "$out"
  # How much slower the guest is than this machine: the same probe on both
  # (the guest runs it). A scale given by the caller is taken as it is.
  [ -n "${TARVELLO_TIME_SCALE:-}" ] || host_probe_ms=$("$emulator_root/scripts/emulator/speed-probe")
  {
    echo "job=tests"
    echo "rounds=$rounds"
    echo "host_probe_ms=$host_probe_ms"
    echo "time_scale=${TARVELLO_TIME_SCALE:-}"
    printf 'ctest_args=('
    printf '%q ' "$@"
    printf ')\n'
  } >"$out/job.env"
  emulator_say "booting the guest (results in $out)"
  start=$SECONDS
  # A round of the whole suite takes about 20 min here; past an hour a round, it has hung.
  emulator_boot "$out" "$(emulator_prefix_layer)" snapshot "${TARVELLO_EMULATOR_TIMEOUT:-$((600 + rounds * 3600))}"
  status=$?
  emulator_say "the guest ran for $((SECONDS - start)) s"
  flock -u "$emulator_lock"
  return "$status"
}
