/*
 * Shows a table of part names in a grid with two search boxes above it and moves the grid as the
 * user types. keyPreview sees each key before its box does and asks findFrom whether any entry
 * would still match; findFrom sets the table's order and puts its current row on the first match.
 * The table's current row is therefore the dialog's result: a caller runs the dialog and, once it
 * is accepted, reads the fields from the public table.
 */
#include "inventory/ItemCarNameCodeSearchForm.h"

#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace inventory {

TfrmItemCarNameCodeSearch::TfrmItemCarNameCodeSearch(const store::DatabasePtr &db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmItemCarNameCodeSearch"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("通用配件名称"));
    table = new store::Table(db, QStringLiteral("ItemCarNameCode"), this);
    table->setObjectName(QStringLiteral("tblItemCarNameCode"));
    table->setIndexName(QStringLiteral("ItemCarName1"));
    table->setReadOnly(true);
    table->open();
    editFindCode = new QLineEdit(this);
    editFindCode->setObjectName(QStringLiteral("editFindCode"));
    editFindItemCarName = new QLineEdit(this);
    editFindItemCarName->setObjectName(QStringLiteral("editFindItemCarName"));
    DBGrid1 = new ui::DbGrid(new ui::DataSource(table, this), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns(
        { ui::GridColumn(QStringLiteral("ItemCarNameCodeID"), QStringLiteral("序号"), 50),
            ui::GridColumn(QStringLiteral("Code"), QStringLiteral("拼音代码"), 90),
            ui::GridColumn(QStringLiteral("ItemCarName"), QStringLiteral("配件名称"), 220) });
    DBGrid1->setReadOnly(true);
    // Accepting only closes the dialog; the row under the double click is already current in the
    // table.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("拼音代码"), editFindCode);
    form->addRow(QStringLiteral("通用配件名称"), editFindItemCarName);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(DBGrid1, 1);
    resize(420, 420);
}

TfrmItemCarNameCodeSearch &TfrmItemCarNameCodeSearch::instance(const store::DatabasePtr &db)
{
    // A QPointer turns null when the dialog is destroyed, also by its parent window, so a later
    // call makes a new one instead of using a dead pointer. The same effect lets the delete below
    // lead straight into the creation when another database is passed.
    static QPointer<TfrmItemCarNameCodeSearch> dialog;
    if (dialog && dialog->db_ != db)
        delete dialog.data();
    if (!dialog)
        dialog = new TfrmItemCarNameCodeSearch(db, qApp->activeWindow());
    return *dialog;
}

bool TfrmItemCarNameCodeSearch::findFrom(const QString &field, const QString &text)
{
    // Any field other than Code is treated as ItemCarName, here and in the query, so the caller's
    // text never enters the SQL as a column name.
    const QString index
        = field == QLatin1String("Code") ? QStringLiteral("Code1") : QStringLiteral("ItemCarName1");
    if (table->indexName() != index)
        table->setIndexName(index);
    // The first entry in that order whose value starts with the text, letter case ignored.
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT ItemCarNameCodeID FROM ItemCarNameCode WHERE lower(%1) LIKE ?"
                       " ORDER BY lower(%1) LIMIT 1")
            .arg(field == QLatin1String("Code") ? QStringLiteral("Code")
                                                : QStringLiteral("ItemCarName")));
    // The two LIKE wildcards are taken out of the typed text before the closing one is added:
    // "A_b" becomes "ab%".
    QString pattern = text.toLower();
    pattern.replace(QLatin1Char('%'), QString()).replace(QLatin1Char('_'), QString());
    st.bind(1, pattern + QLatin1Char('%'));
    if (!st.step()) {
        QApplication::beep();
        return false;
    }
    return table->locate(QStringLiteral("ItemCarNameCodeID"), { st.columnInt64(0) });
}

bool TfrmItemCarNameCodeSearch::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (target == editFindCode || target == editFindItemCarName)) {
        // Only one search counts at a time, so a key in one box empties the other.
        auto *box = static_cast<QLineEdit *>(target);
        (box == editFindCode ? editFindItemCarName : editFindCode)->clear();
        if (event->key() == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && event->key() != Qt::Key_Backspace) {
            // A key that no entry continues is dropped.
            const QString field
                = box == editFindCode ? QStringLiteral("Code") : QStringLiteral("ItemCarName");
            // The box does not hold the new character yet, so it is added here: with "ab" in the
            // box and "c" typed, "abc" is searched. Without a match the key is consumed and the
            // box keeps "ab".
            if (!findFrom(field, box->text() + typed))
                return true;
        }
    }
    return ui::Dialog::keyPreview(target, event);
}

void TfrmItemCarNameCodeSearch::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    editFindCode->setFocus();
}

} // namespace inventory
