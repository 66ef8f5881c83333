#pragma once
#include <memory>
#include <utility>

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

// A window built under the hourglass (building one opens its tables), shown afterwards with
// the normal cursor: T(args...).
template <class T, class... Args> std::unique_ptr<T> makeUnderHourglass(Args &&...args)
{
    Hourglass hourglass;
    return std::make_unique<T>(std::forward<Args>(args)...);
}

} // namespace ui
