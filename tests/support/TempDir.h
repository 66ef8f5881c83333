#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A scratch directory removed when the test ends.
class TempDir
{
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
