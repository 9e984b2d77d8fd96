#!/usr/bin/env bash
# Under an X server: the installed program shows its main window, and the
# installed check program opens a board page and the music player's back end
# from the installed modules.
#   installed_run.sh BINDIR BROWSER-MODULE
set -euo pipefail
bindir="$1" module="$2"

"$bindir/veltrano" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
shown=0
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || { echo "veltrano ended at start-up" >&2; exit 1; }
  for id in $(xwininfo -root -tree | awk '$2 == "\"Veltrano\":" {print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && shown=1
  done
  ((shown)) && break
  sleep 0.1
done
((shown)) || { echo "no Veltrano window shown" >&2; exit 1; }
echo "installed veltrano shows its main window"
kill "$pid"
wait "$pid" 2>/dev/null || true

# Qt's FFmpeg media back end crashes without an audio device.
QT_MEDIA_BACKEND=gstreamer "$bindir/veltrano-installed-check" "$module"
