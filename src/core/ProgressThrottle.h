#pragma once
#include <QtGlobal>

#include <functional>

class QProgressBar;

namespace core {

// Moves a progress bar for a long run without letting the bar cost the run: the bar is set at
// most `perSecond` times a second (and always for the last step), however often the run
// reports. Painting a bar for each of 100,000 vouchers took a tenth of the run.
class ProgressThrottle
{
public:
    // Milliseconds from any fixed point; a test passes its own clock.
    using Clock = std::function<qint64()>;

    explicit ProgressThrottle(QProgressBar *bar, int perSecond = 25, Clock clock = {});

    // The run has done `done` steps of the bar's maximum.
    void step(int done);
    // Sets the last value reported, if the bar does not show it yet.
    void flush();

    int updates() const { return updates_; }

private:
    QProgressBar *bar_;
    qint64 interval_;
    Clock clock_;
    qint64 last_ = 0;
    bool shown_ = false;
    int pending_ = -1;
    int updates_ = 0;
};

} // namespace core
