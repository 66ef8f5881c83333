#pragma once
// A company for the data-aware widget tests, and typing that works for Chinese text too.
#include "support/CompanyFixture.h"
#include "support/QtPrinters.h"

#include <QString>
#include <QTest>
#include <QWidget>

namespace dbtest {

class DbFixture : public testsupport::CompanyFixture
{
protected:
    void sql(const QString &text, const QVariantList &binds = {}) { db()->exec(text, binds); }
};

// One key event per character (QTest::keyClicks aborts on Chinese text).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace dbtest
