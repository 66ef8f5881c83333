#pragma once
// Sets an environment variable for one scope and puts it back as it was afterwards (its old value,
// or unset when it had none).
//
//   testsupport::EnvGuard device(Modem::deviceVariable, QStringLiteral("/dev/pts/7"));
//   testsupport::EnvGuard none(Modem::deviceVariable, std::nullopt); // unset for the scope
//
// Header-only, so any test program can use it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace testsupport {

class EnvGuard
{
public:
    // `value` in the local 8-bit encoding, as a program reads it; nullopt unsets the variable.
    EnvGuard(const char *name, const std::optional<QString> &value)
        : name_(name)
        , saved_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                 : std::nullopt)
    {
        set(value ? std::optional<QByteArray>(value->toLocal8Bit()) : std::nullopt);
    }
    ~EnvGuard() { set(saved_); }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    void set(const std::optional<QByteArray> &value) const
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }

    const char *name_;
    std::optional<QByteArray> saved_;
};

} // namespace testsupport
