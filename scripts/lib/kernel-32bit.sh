# Sourced by the project's scripts: whether this machine's kernel runs 32-bit
# code, found by running a tiny 32-bit program (the kernel's name says nothing
# about it). TARVELLO_NO_32BIT=1 makes the answer no, as on a kernel without it.
#
#   kernel_runs_32bit && echo yes

kernel_runs_32bit() {
  [ "${TARVELLO_NO_32BIT:-0}" = 1 ] && return 1
  local dir status
  dir=$(mktemp -d) || return 1
  # An i386 ELF program of one loadable segment: exit(42) through int 0x80.
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$dir/exit42"
  chmod +x "$dir/exit42"
  "$dir/exit42" >/dev/null 2>&1
  status=$?
  rm -rf "$dir"
  [ "$status" -eq 42 ]
}

# The build directory of the program users get (the 32-bit one) where this
# machine can run it, else of the 64-bit one.
program_build_dir() {
  if kernel_runs_32bit && [ -x /usr/lib/wine/wine ]; then echo build/win32; else echo build/win64; fi
}
