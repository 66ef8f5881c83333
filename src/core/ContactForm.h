#pragma once
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QPushButton;
class QTabWidget;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbEdit;
class DbMemo;
} // namespace ui

namespace core {

// The words of a contact form that differ between families; the defaults are the customers'.
struct ContactWords
{
    QString generalTab = QStringLiteral("概要");
    QString firstNameLabel = QStringLiteral("姓氏:");
    QString lastNameLabel = QStringLiteral("名字:");
    QString phone1Label = QStringLiteral("办公电话 1:");
    QString phone2Label = QStringLiteral("办公电话 2:");
    QString captionJoin = QStringLiteral(" 属于 "); // name, this, party name
    QString newCaption = QStringLiteral("新联系人属于 "); // this, party name
    QString noNameRefusal = QStringLiteral("字段 '联系人名称' 必须输入数值");
    QString saveQuestion = QStringLiteral("需要保存改变吗?");
    QString wordWrapItem = QStringLiteral("自动换行");
};

// One family's contact persons: the contact table (CContact, VContact, BContact), its party
// key field, and the form name of the family's party editor, whose open copies a saved contact
// positions.
struct ContactFamily
{
    QString formName; // "frmCContact"
    QString caption; // "客户联系人"
    QString table; // "CContact"
    QString partyField; // "CustomerID"
    QString editorName; // "frmCustomer": copies "frmCustomer_1", ... count too
    ContactWords words {};
};

// What a party editor offers the contact form: the party it shows and its contact grid.
class ContactEditorWindow
{
public:
    virtual ~ContactEditorWindow() = default;
    // The key of the party shown now; nothing for one not saved yet.
    virtual std::optional<qint64> currentPartyId() const = 0;
    // Puts the contact grid on the contact `contactId`, re-read first.
    virtual void locateContact(qint64 contactId) = 0;
};

// A contact's name as shown: family name, one blank and given name when both are filled, else
// the one that is filled, else empty.
QString contactFullName(const QString &firstName, const QString &lastName);

// The editor of one contact person of a party. The opener sets PartyName (and, for a new
// contact, PartyID), then NewContact() or EditContact(), and shows it; it frees itself when
// closed and several may be open.
class ContactForm : public ui::EditForm
{
    Q_OBJECT
public:
    ContactForm(
        const ContactFamily &family, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~ContactForm() override;

    const ContactFamily &family() const { return family_; }

    QString PartyName;
    std::optional<qint64> PartyID;

    store::Table *tblContact; // tblCContact, ...
    ui::DataSource *dsContact;
    QTabWidget *PageControl1;
    ui::DbEdit *editFirstName, *editLastName, *editJobTitle;
    ui::DbEdit *editBusinessPhone, *editBusinessPhoneExt, *editBusinessPhone2,
        *editBusinessPhone2Ext;
    ui::DbEdit *editHomePhone, *editFax, *editCellular, *editPager, *editEMail;
    ui::DbMemo *memoNotes;
    QAction *mnuWordWrap;
    QPushButton *btnEmail;
    // The dialer beside each phone; kept hidden as the form was designed.
    QPushButton *btnBusinessPhone, *btnBusinessPhone2, *btnCellular, *btnPager, *btnHomePhone;
    QPushButton *btnOK, *btnCancel;

    // A new contact of PartyID, in insert state.
    void NewContact();
    // The contact `contactId` (any party); false when there is none.
    bool EditContact(qint64 contactId);
    // The contact's name as shown (contactFullName of the row).
    QString FullName() const;
    // Refuses a contact with neither name ("字段 '联系人名称' 必须输入数值", focus on the family
    // name), stores the row and puts every open editor of its party on it. Throws ui::UserError.
    void SaveContact();
    void btnOKClick();
    void btnCancelClick();
    void btnEmailClick();
    void FormShow();
    // The caption and the buttons follow the row.
    void dsContactDataChange();

    void saveChanges() override { SaveContact(); }
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dial(const ui::DbEdit *phone);

    const ContactFamily &family_;
    store::DatabasePtr db_;
};

// Lays `form` out as its tab `pages` above the button panel pnlButtons, which holds btnOK
// "确定(&O)" and btnCancel "取消(&C)" at its right (returned through `ok` and `cancel`) and
// restores the form's recorded size on a double click.
void addPagesAndButtons(ui::EditForm *form, QWidget *pages, QPushButton *&ok, QPushButton *&cancel);

// Puts the pop-up `caption` (checked at start) on a memo: checked, the text wraps and only the
// vertical scroll bar shows; unchecked, it does not wrap and both show. Returns the entry.
QAction *addWordWrapMenu(ui::DbMemo *memo, const QString &caption = QStringLiteral("自动换行"));

// The telephone dialer the party windows call: the shell offers its dialer here; without one
// the not-yet-available box shows.
using PhoneDialer = std::function<void(const QString &contactName, const QString &phoneNumber)>;
PhoneDialer setPhoneDialer(PhoneDialer dialer);
void dialPhone(const QString &contactName, const QString &phoneNumber);

} // namespace core
