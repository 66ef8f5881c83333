#pragma once
#include "core/DocumentListWindow.h"
#include "core/ListWindow.h"
#include "core/TypeTree.h"
#include "store/Database.h"
#include "store/Filter.h"
#include "ui/Dialog.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace ui {
class DateButton;
}

namespace core {

// One choice of a filter dialog (party, currency, type, warehouse, source): a combo box of named
// keys that adds the clause "(field = key)" while something is chosen.
struct FilterChoice
{
    QString name; // "cboWarehouse"
    QString label; // "仓库门市:"
    // The clause's field; empty: the choice adds no clause (the list tests it row by row).
    QString field;
    // Key and name of each entry, in order: "SELECT WarehouseID, WarehouseName FROM Warehse ...".
    QString query;
    // Entries without a query: each is its own key, a text ("应付", "应收", "总账").
    QStringList items;
    // For a choice without a field: what the list's query adds while the key is chosen (the
    // party's currency tested through the party table), over the list table's columns with
    // bound values. Empty: the choice filters nothing by itself.
    std::function<store::FilterSql(const QVariant &key)> condition;
    // Each showing starts with nothing chosen (the choice in force is not shown again); otherwise
    // the dialog shows what was chosen last.
    bool clearOnShow = true;
    // A type choice: without a query or items its entries are the types of this tree by name.
    const TypeTreeKind *typeKind = nullptr;
    // The clause takes the chosen type and every type below it (as a click in a type tree
    // does); otherwise that type only.
    bool typeBranch = false;
};

// A date range: two date boxes, each with its calendar button, after the choices. A box left
// empty leaves that end of the range open; both ends belong to the range. A document without a
// date is in no range.
struct FilterDateRange
{
    QString field; // "InvoiceDate"
    QString fromLabel = QStringLiteral("起始日期:");
    QString toLabel = QStringLiteral("终止日期:");
};

// What a filter dialog asks: its choices in order, then whether posted.
struct FilterCriteria
{
    QString formName; // "frmInvReceiptsFilter"
    QString caption; // "进货单 筛选"
    std::vector<FilterChoice> choices;
    std::optional<FilterDateRange> dates;
    bool posted = true;
    QString postedTitle = QStringLiteral("过帐");
    QString postedYesClause = QStringLiteral("(Posted = true)");
    QString postedNoClause = QStringLiteral("(Posted = false)");
    // Set: the group adds no clause but this condition ("是": true, "否": false) to the list's
    // query, as a choice's condition does (a party's own flag tested beside conditions only).
    std::function<store::FilterSql(bool yes)> postedCondition;
};

// A document list's filter dialog built from its criteria: a row per choice, the date range, the
// posted group ("是", "否", "全部"), 重置(&R), OK and Cancel. Made once and kept. Each showing
// remembers what it shows, which Cancel puts back. OK hands the list the filter text of the
// choices (the clauses joined by " AND ", keys and texts as quoted values the store binds), or
// switches the dialog's filter off when nothing is chosen; a date box whose text is no date
// refuses OK with the date's error and keeps the dialog open. 重置 clears the choices and the
// dates without applying them; the Delete key in a combo clears it.
//
// A filter reads an empty key as 0, so the clause of key 0 also asks for a key: a document
// without a party is not the document of party 0.
class FilterDialogBase : public ui::Dialog, public FilterDialog, public ListCompanion
{
    Q_OBJECT
public:
    FilterDialogBase(FilterCriteria criteria, store::DatabasePtr db, DocumentListWindow *list,
        QWidget *parent = nullptr);

    const FilterCriteria &criteria() const { return criteria_; }
    void setList(DocumentListWindow *list) override { list_ = list; }

    QGroupBox *grpPosted = nullptr;
    QRadioButton *optPostedYes = nullptr;
    QRadioButton *optPostedNo = nullptr;
    QRadioButton *optPostedAll = nullptr;
    QPushButton *btnReset;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The combo of the `index`-th choice.
    QComboBox *choiceBox(int index) const { return boxes_.at(size_t(index)); }
    // The key chosen in the `index`-th choice; a null QVariant when nothing is chosen.
    QVariant chosenKey(int index) const;
    void choose(int index, const QVariant &key);

    // The date range's boxes and their calendar buttons; nullptr without a range.
    QLineEdit *editDateFrom = nullptr;
    QLineEdit *editDateTo = nullptr;
    ui::DateButton *btnDateFrom = nullptr;
    ui::DateButton *btnDateTo = nullptr;
    // The date typed into the box, nothing when it is empty. Throws ui::UserError (the date's
    // error, focus on the box) for a text that is no date.
    std::optional<QDate> dateFrom() const;
    std::optional<QDate> dateTo() const;
    // Shows the range in the boxes (nothing: an empty box).
    void setDateRange(std::optional<QDate> from, std::optional<QDate> to);

    void btnResetClick() override;
    void btnOKClick();
    void btnCancelClick();

    // The filter text of the choices shown; empty when they filter nothing. Throws
    // ui::UserError for a date box whose text is no date.
    QString filterText() const;
    // The conditions of the chosen choices that add no clause, joined by AND; empty when none.
    store::FilterSql filterCondition() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(int index);
    QLineEdit *addDateRow(QVBoxLayout *layout, const QString &name, const QString &label,
        const QString &buttonName, ui::DateButton *&button);
    QRadioButton *postedChoice() const;

    FilterCriteria criteria_;
    store::DatabasePtr db_;
    QPointer<DocumentListWindow> list_;
    std::vector<QComboBox *> boxes_;
    std::vector<int> shownIndex_;
    QRadioButton *shownPosted_ = nullptr;
    QString shownFrom_, shownTo_;
};

} // namespace core
