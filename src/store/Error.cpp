#include "store/Error.h"

namespace store {

Error::Error(int code, QString text)
    : code_(code), text_(std::move(text)), what_(text_.toStdString())
{ }

} // namespace store
