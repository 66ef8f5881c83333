#pragma once
#include <QString>

namespace core {

class ModuleContext;

// The rights check of `context` (TfrmKorvanta::CheckSecurity); every right passes without a
// context, as for a window made on a bare database (a test's window).
bool checkSecurity(const ModuleContext *context, const QString &right, const QString &description);

// What a module's window keeps of the context it was made in: the factory that makes it (or the
// window that opens it) hands it the context, and the window passes it on to the windows,
// entry rows and pickers it opens in turn. Without one (a window made on a bare database) no
// module's picker is offered and every right passes. The context outlives the window.
class ContextWindow
{
public:
    virtual ~ContextWindow() = default;

    void setContext(const ModuleContext *context) { context_ = context; }
    const ModuleContext *context() const { return context_; }
    bool checkSecurity(const QString &right, const QString &description) const
    {
        return core::checkSecurity(context_, right, description);
    }

private:
    const ModuleContext *context_ = nullptr;
};

} // namespace core
