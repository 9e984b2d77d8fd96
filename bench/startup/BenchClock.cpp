/*
 * Measures a start-up from inside the program. A timer polls the window from the event loop until
 * it is exposed, then prints the time since the driver's start stamp and the resident memory, and
 * ends the loop.
 */
#include "BenchClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace benchclock {
namespace {

// Uses the system clock because the start stamp comes from another process as wall-clock time; a
// steady clock has a different zero point.
long long nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// Gives the VmRSS figure in kB, or -1 when the file or the line is missing.
long long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void reportWhenShown(QWidget *window)
{
    const char *t0 = std::getenv("BENCH_T0_NS");
    // Without the driver's clock the program is being watched from outside
    // (bench/run.sh on its X server): it reports nothing and runs on.
    if (!t0 || !*t0)
        return;
    const long long start = std::atoll(t0);
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, start, poll] {
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        poll->stop();
        std::printf("startup_ms=%.1f rss_kb=%lld\n", (nowNs() - start) / 1e6, residentKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    // Interval 0 fires on every pass of the event loop, so the caller must still enter exec().
    poll->start(0);
}

} // namespace benchclock
