/*
 * Sets a progress bar from frequent step() calls at a limited rate, keeping the latest value for
 * flush().
 */
#include "core/ProgressThrottle.h"

#include <QElapsedTimer>
#include <QProgressBar>

namespace core {

// The default of 25 gives 1000 / 25 = 40 ms between updates; 0 or less sets no wait.
ProgressThrottle::ProgressThrottle(QProgressBar *bar, int perSecond, Clock clock)
    : bar_(bar)
    , interval_(perSecond > 0 ? 1000 / perSecond : 0)
    , clock_(std::move(clock))
{
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return timer->elapsed(); };
    }
}

void ProgressThrottle::step(int done)
{
    pending_ = done;
    const qint64 now = clock_();
    // The first step passes whatever the clock reads.
    if (done < bar_->maximum() && shown_ && now - last_ < interval_)
        return;
    last_ = now;
    shown_ = true;
    flush();
}

void ProgressThrottle::flush()
{
    if (pending_ < 0 || bar_->value() == pending_)
        return;
    bar_->setValue(pending_);
    ++updates_;
}

} // namespace core
