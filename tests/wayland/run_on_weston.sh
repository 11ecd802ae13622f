#!/usr/bin/env bash
# Runs a test program on a Wayland compositor of its own: weston's headless backend with a
# full-HD output drawn by its software renderer, a runtime folder (mode 0700) and a socket that
# no desktop shares, and the screenshot protocol allowed (--debug). Weston stops when the run
# ends, whichever way it ends.
set -euo pipefail
program=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/install-deps.sh installs weston"
done

runtime=$(mktemp -d)
chmod 0700 "$runtime"
socket=qv32-test-$$
weston_pid=
stop_weston() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap stop_weston EXIT
trap 'exit 1' INT TERM

# No weston.ini: the user's own would change the desktop the tests look at.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=1920 --height=1080 \
  --socket="$socket" --debug --no-config --log="$runtime/weston.log" &
weston_pid=$!

for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log" >&2; fail "weston ended at its start"; }
  sleep 0.05
done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log" >&2; fail "weston opened no socket"; }

status=0
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$program" --gtest_brief=1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the end of weston's log:" >&2
  tail -n 20 "$runtime/weston.log" >&2
  fail "$program ended with status $status on weston"
fi
