#!/usr/bin/env bash
# Runs the benchmarks against a build folder and prints the figures.
#   bench/run.sh [build-dir] [runs]
# Start-up is measured twice: on an X server of its own (Xvfb), as users run
# the program, beside the floor and the editors JuffEd and Geany; and in
# process on the offscreen platform. The other benchmarks run offscreen.
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../build}" && pwd)"
runs="${2:-9}"
rss_after=3 # seconds after the start at which resident memory is read
tmp="$(mktemp -d /tmp/veltrano-bench.XXXXXX)"
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; } # startup_ms or rss_kb from report lines

app="$build/bench/startup/bench_startup_app"
floor="$build/bench/startup/bench_startup_floor"
veltrano="$build/src/app/veltrano"
watch="$build/bench/startup/watch_startup"

# --- On an X server -------------------------------------------------------
# The peers are benchmark tools only: installed here when missing, never
# part of the build's package list.
install_peers() {
  local missing=()
  for pkg in juffed geany; do
    command -v "$pkg" >/dev/null || missing+=("$pkg")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  [[ "$(id -u)" -ne 0 ]] && sudo=(sudo -n)
  echo "Installing the benchmark peers: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # A fresh machine may have no package lists yet: update once and retry.
  { "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
    { "${sudo[@]}" apt-get update && "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }; } \
    >"$tmp/apt.log" 2>&1 || echo "  (could not install them: $(tail -n1 "$tmp/apt.log"); measuring without)"
}

start_xvfb() {
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [[ -s "$tmp/display" ]] && break
    sleep 0.05
  done
  [[ -s "$tmp/display" ]] || { echo "Xvfb did not start: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$tmp/display")"
}

x11_startup() {
  install_peers
  start_xvfb
  # The peers keep their settings in a home of the benchmark's own; the
  # first, unmeasured round creates them and warms the file cache.
  mkdir -p "$tmp/home"
  local -a names=(Veltrano floor JuffEd Geany)
  local -A cmd=([Veltrano]="$veltrano" [floor]="$floor" [JuffEd]=juffed [Geany]=geany)
  local -a present=()
  for name in "${names[@]}"; do
    command -v "${cmd[$name]}" >/dev/null && present+=("$name")
  done
  for ((i = 0; i <= runs; i++)); do
    for name in "${present[@]}"; do
      line=$(env -u BENCH_T0_NS HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" QT_QPA_PLATFORM=xcb \
        "$watch" "$rss_after" "${cmd[$name]}" 2>"$tmp/watch.err") || { cat "$tmp/watch.err" >&2; continue; }
      ((i > 0)) && echo "$line" >>"$tmp/x11-$name.txt"
    done
  done
  local floor_ms floor_rss
  floor_ms=$(field startup_ms <"$tmp/x11-floor.txt" | median)
  floor_rss=$(field rss_kb <"$tmp/x11-floor.txt" | median)
  echo "start-up on Xvfb 1280x1024, no window manager (median of $runs interleaved runs):"
  echo "  program     until mapped  × floor   resident after ${rss_after} s  × floor"
  for name in "${present[@]}"; do
    [[ -s "$tmp/x11-$name.txt" ]] || { printf "  %-10s  (no figures)\n" "$name"; continue; }
    ms=$(field startup_ms <"$tmp/x11-$name.txt" | median)
    rss=$(field rss_kb <"$tmp/x11-$name.txt" | median)
    awk -v n="$name" -v ms="$ms" -v rss="$rss" -v fm="$floor_ms" -v fr="$floor_rss" 'BEGIN {
      printf "  %-10s  %9.1f ms  %6.2f   %10.1f MB   %6.2f\n", n, ms, ms / fm, rss / 1024, rss / fr }'
  done
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  unset DISPLAY
}

if command -v Xvfb >/dev/null; then
  x11_startup
else
  echo "start-up on Xvfb: skipped (Xvfb is not installed)"
fi

# --- In process, offscreen ------------------------------------------------
export QT_QPA_PLATFORM=offscreen
measure() { # binary -> "ms rss" per run
  BENCH_T0_NS=$(date +%s%N) "$1" 2>/dev/null | sed -n 's/startup_ms=\([0-9.]*\) rss_kb=\([0-9]*\)/\1 \2/p'
}
: >"$tmp/app.txt"
: >"$tmp/floor.txt"
measure "$app" >/dev/null; measure "$floor" >/dev/null # warm the file cache
for ((i = 0; i < runs; i++)); do
  measure "$app" >>"$tmp/app.txt"
  measure "$floor" >>"$tmp/floor.txt"
done
app_ms=$(cut -d' ' -f1 "$tmp/app.txt" | median)
floor_ms=$(cut -d' ' -f1 "$tmp/floor.txt" | median)
app_rss=$(cut -d' ' -f2 "$tmp/app.txt" | median)
floor_rss=$(cut -d' ' -f2 "$tmp/floor.txt" | median)
echo "start-up in process (median of $runs, offscreen):"
printf "  Veltrano      %8.1f ms  %8d kB resident\n" "$app_ms" "$app_rss"
printf "  floor         %8.1f ms  %8d kB resident\n" "$floor_ms" "$floor_rss"
awk -v a="$app_ms" -v f="$floor_ms" -v ar="$app_rss" -v fr="$floor_rss" \
  'BEGIN { printf "  ratio         %8.2f x    %8.2f x\n", a / f, ar / fr }'

for extra in "$build"/bench/*/bench_*; do
  case "$extra" in *bench_startup_*) continue ;; esac
  [[ -f "$extra" && -x "$extra" ]] && "$extra"
done
exit 0
