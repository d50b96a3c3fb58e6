#!/usr/bin/env bash
# Runs a program against a private Xvfb X server: starts Xvfb on a free
# display (chosen by the server itself), runs the program with DISPLAY set to
# it, stops the server and exits with the program's status.
#
#   run_with_xvfb.sh PROGRAM [ARGS...]
#
# When no X server can be started the program still runs, without DISPLAY
# and with VORANTEX_NO_X_SERVER=1, so its window tests skip - except under CI
# (CI=true), where that is an error. Listing tests (--gtest_list_tests) needs
# no display. XVFB_SCREEN overrides the screen geometry (default 1280x1024x24).
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM [ARGS...]" >&2
  exit 2
fi
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done

# X and font libraries keep caches for the life of the process; they are no
# leaks of ours.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Without a server: an error under CI, else the program runs without one.
run_without_server() {
  if [ "${CI:-}" = "true" ]; then
    echo "run_with_xvfb: $1 (an X server must start under CI)" >&2
    exit 1
  fi
  echo "run_with_xvfb: $1; window tests are skipped" >&2
  unset DISPLAY
  export VORANTEX_NO_X_SERVER=1
  shift
  "$@"
  exit $?
}

if ! command -v Xvfb >/dev/null 2>&1; then
  run_without_server "Xvfb is not installed (apt-get install xvfb)" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vorantex-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# -displayfd: the server picks a free display and writes its number when it
# is ready to accept clients.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 1 200); do
  if grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
    display=$(head -n1 "$work/display")
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$display" ]; then
  cat "$work/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  run_without_server "Xvfb did not start" "$@"
fi

export DISPLAY=":$display"
unset VORANTEX_NO_X_SERVER
"$@" &
child=$!
trap 'kill "$child" 2>/dev/null; exit 143' TERM
trap 'kill "$child" 2>/dev/null; exit 130' INT
wait "$child"
exit $?
