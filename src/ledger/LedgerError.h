#pragma once
#include <QString>

#include <stdexcept>

namespace ledger {

// A refusal of the ledger's engine (posting, unposting, writing a voucher): a runtime error whose
// text is what the user is shown. The engine has no windows; a form that calls it turns the
// error into its box (ui::UserError with the form's own focus) or lets the error boundary show
// the text.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text);
    const QString &text() const { return text_; }

private:
    QString text_;
};

} // namespace ledger
