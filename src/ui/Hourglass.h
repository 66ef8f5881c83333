#pragma once

namespace ui {

// The hourglass cursor for the life of the guard. Guards nest: the cursor comes back only when
// the outermost one ends, also when an exception unwinds through it.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;

    // Guards alive now (0: the normal cursor shows).
    static int depth();
};

} // namespace ui
