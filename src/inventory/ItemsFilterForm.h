#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QPointer>

#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace inventory {

class TfrmItems;

// The item list's filter dialog (frmItemsFilter, "商品筛选"): one type (that type alone) and
// whether suspended items, the others or all are shown. Made once and kept hidden.
class TfrmItemsFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    // The dialog offers the item types of `db`.
    explicit TfrmItemsFilter(store::DatabasePtr db, QWidget *parent = nullptr);

    // The one dialog, made on first use for the list's company; existing(): nullptr before
    // that.
    static TfrmItemsFilter &instance(const store::DatabasePtr &db);
    static TfrmItemsFilter *existing();

    QComboBox *cboItemType;
    QRadioButton *optSuspendedYes, *optSuspendedNo, *optSuspendedAll;
    QPushButton *btnReset, *btnOK, *btnCancel;

    // The list the dialog filters.
    void setList(TfrmItems *list) { list_ = list; }
    // The type chosen (0 is a type like any other); nothing: no type.
    std::optional<qint64> typeChoice() const;
    // 是: true, 否: false, 全部: nothing.
    std::optional<bool> suspendedChoice() const;
    void setTypeChoice(std::optional<qint64> type);

    // The list's filter text for the choices; empty for no type and 全部.
    QString filterText() const;

    void btnResetClick() override;
    void btnOKClick();
    void btnCancelClick();
    // Cancel and Escape alike.
    void reject() override;
    void FormShow();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    store::DatabasePtr db_;
    QPointer<TfrmItems> list_;
    std::optional<qint64> shownType_;
    QRadioButton *shownSuspended_ = nullptr;
};

} // namespace inventory
