#pragma once
#include "ui/DataSource.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace ui {

class DbLookupCombo;

// The entry row of one account key field of an editor: an edit box for the account's number, a
// lookup combo over the chart and a small button that opens the chart at the account. Named
// after the number field: "editAPGLAccount", "cboAPGLAccount" and "btnAPGLAccount" for
// "APGLAccount".
//
// - The edit box shows the number of the key's account. Leaving it (or updateRecord on the data
//   source, as a save does) with a text other than that number: an empty text clears the key; a
//   number names the account with exactly that GLAccount (case and length exact), whose key is
//   stored; a number no account has keeps the focus in the box and throws
//   UserError("科目 '<number>' 未找到", or the form's own words). Escape puts the account's
//   number back.
// - Choosing in the combo stores the key; Delete there clears it.
// - The button runs the picker the form sets, with the current key (nothing when empty).
// - The row owns the key field's validate hook: a key that is not null and names no account in
//   the list is refused with the missing-account text ("科目不存在" unless the form sets its own),
//   whoever sets it.
//
// The accounts list is a data source over GLAccnt (the lookups' dsGLAccnt): "GLAccountID" is
// the key, "GLAccount" the number, "AccountName30" (else "AccountName") and "GLAccount" show in
// the combo's list.
class AccountEntryRow : public QWidget
{
    Q_OBJECT
public:
    // `numberField` is the dataset's lookup field holding the account's number (see
    // addNumberField); when the dataset has no such field the row looks the number up itself.
    AccountEntryRow(DataSource *source, const QString &keyField, const QString &numberField,
        DataSource *accounts, QWidget *parent = nullptr);

    // Adds to `dataset` (not yet open) the lookup field `numberField` (text 10): the GLAccount of
    // the row of `accounts` whose GLAccountID is in `keyField`. Throws store::Error.
    static void addNumberField(store::Dataset &dataset, const QString &numberField,
        const QString &keyField, store::Dataset &accounts);

    QLineEdit *edit() const { return edit_; }
    DbLookupCombo *combo() const { return combo_; }
    QPushButton *button() const { return button_; }
    QString keyField() const { return keyField_; }

    // What the button runs, with the current key (nothing when empty; 0 is a key).
    using Picker = std::function<void(std::optional<qint64> key)>;
    void setPicker(Picker picker) { picker_ = std::move(picker); }
    // The refusal of a typed number no account has; %1 is the number.
    void setUnknownNumberText(const QString &format) { unknownFormat_ = format; }
    // The refusal of a key that names no account.
    void setMissingAccountText(const QString &text) { missingText_ = text; }
    QString missingAccountText() const { return missingText_; }

    // The key as stored; nothing when empty.
    std::optional<qint64> key() const;
    // The number of the key's account, empty when the key is empty or names no account.
    QString accountNumber() const;

    // Writes the typed number into the key field as described above. Throws UserError.
    void numberEntered();
    // Shows the key's account number in the edit box, dropping what was typed.
    void showNumber();
    // Runs the picker.
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installValidator();

    FieldLink link_;
    DataSource *accounts_;
    QString keyField_;
    QString numberField_;
    QString missingText_ = QStringLiteral("科目不存在");
    QString unknownFormat_ = QStringLiteral("科目 '%1' 未找到");
    QLineEdit *edit_;
    DbLookupCombo *combo_;
    QPushButton *button_;
    Picker picker_;
};

} // namespace ui
