/*
 * Keeps an edit box, a combo and a button working on one account key field. The field link drives
 * the box: its display callback shows the number of the current key, and its commit callback and
 * the leave check both end in numberEntered(), which turns typed text into a key. The combo is
 * bound to the same field directly. A validate hook placed on the field checks keys against the
 * accounts list.
 */
#include "ui/AccountEntryRow.h"

#include "store/Field.h"
#include "store/Key.h"
#include "ui/Buttons.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {
    const QString accountKey = QStringLiteral("GLAccountID");
    const QString accountNumberField = QStringLiteral("GLAccount");
    constexpr int dropDownWidth = 270;
} // namespace

AccountEntryRow::AccountEntryRow(DataSource *source, const QString &keyField,
    const QString &numberField, DataSource *accounts, QWidget *parent)
    : QWidget(parent)
    , link_(this)
    , accounts_(accounts)
    , keyField_(keyField)
    , numberField_(numberField)
{
    setObjectName(QStringLiteral("row") + numberField);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit") + numberField);
    edit_->setMaxLength(10);
    edit_->setFixedWidth(90);
    edit_->installEventFilter(this);
    combo_ = new DbLookupCombo(this);
    combo_->setObjectName(QStringLiteral("cbo") + numberField);
    combo_->setDataSource(source);
    combo_->setDataField(keyField);
    combo_->setListSource(accounts);
    combo_->setKeyField(accountKey);
    // The name column is chosen once, here, so the list needs its fields before the row is built;
    // without a dataset the choice falls to AccountName.
    const store::Dataset *list = accounts ? accounts->dataset() : nullptr;
    combo_->setListFields(list && list->findField(QStringLiteral("AccountName30"))
            ? QStringLiteral("AccountName30;GLAccount")
            : QStringLiteral("AccountName;GLAccount"));
    combo_->setDropDownWidth(dropDownWidth);
    button_ = lookupButton(this, QStringLiteral("btn") + numberField);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    layout->addWidget(combo_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    // The callbacks are set before the source and the field name, so a notification sent while the
    // link attaches already finds them.
    link_.display = [this] { showNumber(); };
    link_.stateUpdate = [this] {
        edit_->setReadOnly(!link_.canModify());
        // Repeated on each state update because the link may have had no field earlier, or may now
        // have a different one.
        installValidator();
    };
    link_.commit = [this] { numberEntered(); };
    link_.setDataSource(source);
    link_.setFieldName(keyField);

    connectLeaveCheck(edit_, this, [this] { numberEntered(); });
    connect(button_, &QPushButton::clicked, this, [this] { guarded([this] { pick(); }); });
}

void AccountEntryRow::addNumberField(store::Dataset &dataset, const QString &numberField,
    const QString &keyField, store::Dataset &accounts)
{
    dataset.addLookupField(numberField, store::FieldType::Text, 10, keyField, &accounts, accountKey,
        accountNumberField);
}

void AccountEntryRow::installValidator()
{
    store::Field *field = link_.field();
    if (!field)
        return;
    // The hook lives on the field, which can outlast this widget, so it holds a guarded pointer
    // and does nothing once the row is gone.
    QPointer<AccountEntryRow> row(this);
    field->hooks.validate = [row](store::Field &, const QVariant &value) {
        // Null passes, which lets the key be cleared. Without an accounts list there is nothing to
        // check against and the key passes too.
        if (!row || value.isNull() || !row->accounts_ || !row->accounts_->dataset())
            return;
        // Asks for the key by the key itself: a null answer means that no account has it.
        if (row->accounts_->dataset()->lookup(accountKey, { value }, accountKey).isNull())
            throw UserError(row->missingText_, row->edit_);
    };
}

std::optional<qint64> AccountEntryRow::key() const
{
    const store::Field *field = link_.field();
    return field ? store::keyOf(*field) : std::nullopt;
}

QString AccountEntryRow::accountNumber() const
{
    const store::Field *field = link_.field();
    if (!field || field->isNull())
        return {};
    if (const store::Field *number = field->dataset()->findField(numberField_))
        return number->asString();
    if (!accounts_ || !accounts_->dataset())
        return {};
    return accounts_->dataset()
        ->lookup(accountKey, { field->value() }, accountNumberField)
        .toString();
}

void AccountEntryRow::showNumber()
{
    edit_->setText(accountNumber());
}

void AccountEntryRow::numberEntered()
{
    store::Field *field = link_.field();
    if (!field)
        return;
    const QString typed = edit_->text();
    // Leaving the box unchanged must not put the record into edit. The leave check and the commit
    // callback can also both run for one entry; once the key is stored, the second call stops
    // here.
    if (typed == accountNumber())
        return;
    if (typed.isEmpty()) {
        if (link_.edit())
            field->clear();
        return;
    }
    // Without an accounts list the result is null as well, so a typed number is then refused as
    // unknown.
    const QVariant found = accounts_ && accounts_->dataset()
        ? accounts_->dataset()->lookup(accountNumberField, { typed }, accountKey)
        : QVariant();
    // The focus goes back to the box once the message is closed; taking it back before the box
    // is up would make the box's own taking of the focus leave the box again and report twice.
    if (found.isNull())
        throw UserError(unknownFormat_.arg(typed), edit_);
    if (link_.edit())
        field->setValue(found);
}

void AccountEntryRow::pick()
{
    if (picker_)
        picker_(key());
}

bool AccountEntryRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Restores the number and consumes the key; otherwise Escape would travel on to the
            // parent and could close the dialog around the row.
            showNumber();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
