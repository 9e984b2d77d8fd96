#!/usr/bin/env bash
# The real program as a screen reader meets it: an accessibility bus of its
# own, the program started with assistive technologies switched on, and a
# window manager. screenreader_check.py reads the tree and types.
#   screenreader_test.sh <veltrano> <check.py>
# The reader runs before the program starts: Qt looks for one only then.
# Run under xvfb-run and dbus-run-session (see CMakeLists.txt).
set -euo pipefail
program="$1" check="$2"
home="$(mktemp -d /tmp/veltrano-a11y.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb

# The bus launcher keeps its settings in memory: nothing of the machine's
# own is read or changed.
GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
# What a screen reader does when it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
openbox >/dev/null 2>&1 &
pids+=($!)
# A window mapped before the window manager runs is managed later but never
# given the keyboard: start the program only once openbox has taken over.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$program" >"$home/program.log" 2>&1 &
pids+=($!)
status=0
/usr/bin/python3 "$check" || status=$?
if ((status != 0)); then
  echo "--- program output:"
  cat "$home/program.log"
fi
exit "$status"
