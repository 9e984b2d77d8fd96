#pragma once

#include <QWidget>

// Start-up benchmark helpers. The driver (bench/run.sh) passes the wall-clock
// time at which it started the process in BENCH_T0_NS; the program reports
// when its main window has been exposed, and its resident size then.
namespace benchclock {

// Waits until `window` is exposed, then prints "startup_ms=<n> rss_kb=<n>"
// and ends the program. Does nothing when BENCH_T0_NS is not set.
void reportWhenShown(QWidget *window);

} // namespace benchclock
