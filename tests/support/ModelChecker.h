#pragma once
// Qt's model checker over a model for the life of this object: every signal and answer of the
// model is checked against the rules views rely on (row counts that match the inserts and removes
// announced, parents that lead back to their children, valid indexes for valid rows...).
// problems() lists what it reported.
#include <QAbstractItemModelTester>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace testsupport {

class ModelChecker
{
public:
    explicit ModelChecker(QAbstractItemModel *model)
    {
        current() = this;
        previous_ = qInstallMessageHandler(&ModelChecker::collect);
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelChecker()
    {
        tester_.reset();
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    ModelChecker(const ModelChecker &) = delete;
    ModelChecker &operator=(const ModelChecker &) = delete;

    const QStringList &problems() const { return problems_; }

private:
    static ModelChecker *&current()
    {
        static ModelChecker *checker = nullptr;
        return checker;
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        ModelChecker *self = current();
        if (self && context.category && qstrcmp(context.category, "qt.modeltest") == 0) {
            self->problems_.append(text);
            return;
        }
        if (self && self->previous_)
            self->previous_(type, context, text);
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    QStringList problems_;
};

} // namespace testsupport
