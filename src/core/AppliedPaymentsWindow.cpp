/*
 * Shows the allocation rows of one document in a read-only grid, each row filled out from its
 * payment through lookup fields. The constructor sets up the two tables, links the allocations to
 * the documents table as their master, builds the grid and opens the tables. From then on the
 * master link moves the rows, while signals from the documents and allocation tables rewrite the
 * window title.
 */
#include "core/AppliedPaymentsWindow.h"

#include "report/Format.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace core {

namespace {

    // Two decimals always, a third only when significant, negatives in brackets: 1234.5 gives
    // 1,234.50 and -1234.5 gives (1,234.50).
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

} // namespace

// The base class reads words.formName before words is moved into words_; the body must use words_,
// as the parameter has been moved from.
AppliedPaymentsWindow::AppliedPaymentsWindow(
    AppliedPaymentsWords words, store::DatabasePtr db, store::Table *documents, QWidget *parent)
    : ui::ListForm(words.formName, parent)
    , words_(std::move(words))
    , documents_(documents)
{
    setFreeOnClose(true);
    payments_ = new store::Table(db, words_.paymentTable, this);
    payments_->setObjectName(QStringLiteral("tbl") + words_.paymentTable);
    payments_->setReadOnly(true);

    applied_ = new store::Table(db, words_.appliedTable, this);
    applied_->setObjectName(QStringLiteral("tbl") + words_.appliedTable);
    applied_->setReadOnly(true);
    const struct
    {
        QString name;
        store::FieldType type;
        int size;
    } paymentFields[] = {
        { words_.numberField, store::FieldType::Text, words_.numberSize },
        { words_.dateField, store::FieldType::Date, 0 },
        { words_.amountField, store::FieldType::Currency, 0 },
    };
    // Each lookup keeps the payment field's own name, so the grid columns below find it by that
    // name.
    for (const auto &f : paymentFields)
        applied_->addLookupField(
            f.name, f.type, f.size, words_.paymentKey, payments_, words_.paymentKey, f.name);
    applied_->fieldByName(words_.dateField)->hooks.getText = [](const store::Field &f, bool) {
        return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
    };
    if (documents)
        applied_->setMasterSource(documents, words_.documentKey, words_.documentKey);

    source_ = new ui::DataSource(applied_, this);
    source_->setObjectName(QStringLiteral("ds") + words_.appliedTable);
    grid_ = new ui::DbGrid(source_, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setReadOnly(true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    grid_->setColumns({
        ui::GridColumn(words_.numberField, words_.numberCaption, 70),
        ui::GridColumn(words_.dateField, words_.dateCaption, 90),
        ui::GridColumn(words_.appliedAmount, words_.appliedCaption, 90, kAmountFormat)
            .withAlignment(right),
        ui::GridColumn(words_.amountField, words_.amountCaption, 90, kAmountFormat)
            .withAlignment(right),
    });
    setListGrid(grid_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    resize(words_.size);

    // The looked-up table opens first, so the lookups have rows to search when the allocations
    // load.
    payments_->open();
    applied_->open();
    if (documents) {
        connect(
            documents, &store::Dataset::currentChanged, this, &AppliedPaymentsWindow::renewCaption);
        connect(documents, &store::Dataset::dataReset, this, &AppliedPaymentsWindow::renewCaption);
    }
    connect(applied_, &store::Dataset::dataReset, this, &AppliedPaymentsWindow::renewCaption);
    renewCaption();
}

AppliedPaymentsWindow::~AppliedPaymentsWindow()
{
    // The rows no longer follow a list that may be going too.
    if (applied_)
        applied_->clearMasterSource();
}

void AppliedPaymentsWindow::renewCaption()
{
    // Stays empty when the documents table has been destroyed (the QPointer is then null), is
    // closed or has no rows; the title is then the prefix alone.
    QString number;
    if (documents_ && documents_->isOpen() && !documents_->isEmpty())
        number = documents_->fieldByName(words_.documentNumber)->asString();
    setWindowTitle(words_.captionPrefix + number);
}

void AppliedPaymentsWindow::showBesideList(QWidget *window, store::Table *documents)
{
    QWidget *list = documents ? qobject_cast<QWidget *>(documents->parent()) : nullptr;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // QRect::right() is the last pixel inside the area, hence the + 1: with a right edge of
        // 1919 and a width of 370 the window starts at 1550.
        const QRect area = screen->availableGeometry();
        window->move(area.right() - window->frameGeometry().width() + 1, area.top());
    }
    window->show();
    window->raise();
    if (list)
        list->activateWindow();
}

} // namespace core
