#!/usr/bin/env bash
# Runs the benchmarks against a build folder and prints the figures.
#   bench/run.sh [build-dir] [runs]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
runs="${2:-15}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

measure() { # binary -> "ms rss" per run
  BENCH_T0_NS=$(date +%s%N) "$1" 2>/dev/null | sed -n 's/startup_ms=\([0-9.]*\) rss_kb=\([0-9]*\)/\1 \2/p'
}

app="$build/bench/startup/bench_startup_app"
floor="$build/bench/startup/bench_startup_floor"
: > /tmp/veltrano-bench-app.txt
: > /tmp/veltrano-bench-floor.txt
measure "$app" >/dev/null; measure "$floor" >/dev/null # warm the file cache
for ((i = 0; i < runs; i++)); do
  measure "$app" >> /tmp/veltrano-bench-app.txt
  measure "$floor" >> /tmp/veltrano-bench-floor.txt
done
app_ms=$(cut -d' ' -f1 /tmp/veltrano-bench-app.txt | median)
floor_ms=$(cut -d' ' -f1 /tmp/veltrano-bench-floor.txt | median)
app_rss=$(cut -d' ' -f2 /tmp/veltrano-bench-app.txt | median)
floor_rss=$(cut -d' ' -f2 /tmp/veltrano-bench-floor.txt | median)
echo "start-up (median of $runs, $QT_QPA_PLATFORM):"
printf "  Veltrano      %8.1f ms  %8d kB resident\n" "$app_ms" "$app_rss"
printf "  floor         %8.1f ms  %8d kB resident\n" "$floor_ms" "$floor_rss"
awk -v a="$app_ms" -v f="$floor_ms" -v ar="$app_rss" -v fr="$floor_rss" \
  'BEGIN { printf "  ratio         %8.2f x    %8.2f x\n", a / f, ar / fr }'

for extra in "$build"/bench/*/bench_*; do
  case "$extra" in *bench_startup_*) continue ;; esac
  [[ -f "$extra" && -x "$extra" ]] && "$extra"
done
exit 0
