#pragma once
#include "core/ContactForm.h"
#include "core/OpenAndLocate.h"
#include "core/PartyNumbers.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QPushButton;
class QShowEvent;
class QTabWidget;

namespace store {
class Field;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbCheck;
class DbEdit;
class DbGrid;
class DbLookupCombo;
class DbMemo;
} // namespace ui

namespace core {

class ModuleContext;
struct TypeTreeKind;

// What one family of parties (customers, buyers, vendors) tells the party editor frame: its
// tables and fields, its counter, its type tree, its contacts and its words. The frame's
// components are named after the tables and fields (tblVendor, dsVendor, tblVContact,
// editVendorNo, cboVendorType, ...).
struct PartyEditorFamily
{
    QString formName; // "frmVendor"; later copies are frmVendor_1, ...
    QString caption; // "供应商": the caption before a row is shown
    QString newCaption; // "新供应商": a new party until it has a name
    int helpContext = 0;

    QString table; // "Vendor"
    QString keyField; // "VendorID"
    QString numberField; // "VendorNo"
    QString nameField; // "VendorName"
    QString typeField; // "VendorTypeID"
    const PartyFamily *numbering = nullptr;
    const TypeTreeKind *types = nullptr;
    // The type tree opened at the party's type by the button beside the type box.
    ListAtRecord typeList;

    // How many documents post at the party's currency; any locks the currency of a stored
    // party with `currencyLockedText`.
    std::function<qint64(store::Database &db, qint64 partyId)> documentCount;
    QString currencyLockedText;

    // Storing meets a key violation: "供应商编号已经存在", the focus on the number box.
    QString numberExistsText;
    // The list put on the stored party, when open ("frmVendors"; its dataset is tbl + table).
    QString listName;

    QString contactTable; // "VContact"
    QString contactIndex; // "VendorIDFullName"
    QString contactLastNameCaption; // the grid's column of LastName: "名字"
    QString contactPhoneCaption; // the grid's column of BusinessPhone: "电话"
    // Asked before a contact of a new party: the party is stored on Yes.
    QString contactSaveQuestion;
    // Not empty: the key violation of that store is refused in these words instead.
    QString contactNumberExistsText;
    // What closes the contact delete question after the quoted name: "?"
    QString contactDeleteMark;
    // The family's contact form, not yet shown.
    std::function<ContactForm *(const store::DatabasePtr &db)> makeContactForm;

    QString tableName() const { return QStringLiteral("tbl") + table; }
    QString typeKeyStem() const { return typeField.chopped(2); } // "VendorType"
};

// The labels of the address rows every party editor starts with.
struct PartyAddressLabels
{
    QString number, name, address, contact, phone, fax, email, webPage;
};

// The party editor frame: one party's record on a modeless window with its contacts, with the
// rules every party editor shares.
//
//  - New party: its number and key are taken from the family's counter before the row begins
//    (a held counter: the lock message, no row); the new row gets them and the family's
//    defaults, which count as no change of the user's, so closing it untouched asks nothing.
//  - The web page entry drops its scheme, the ZIP code is stored in upper case, the e-mail is
//    cut to 30 characters; a stored party with documents keeps its currency.
//  - Storing runs the family's checks (checkRecord(), the first refusal focuses its field's
//    control on its tab), then posts (a key violation: numberExistsText, focus on the number
//    box, first tab) and puts the family's list, when open, on the stored party.
//  - OK stores and closes; Cancel drops the changes and closes; closing asks the save question.
//  - The caption follows the party's name (newCaption for a new one without a name); the
//    e-mail, web page and phone buttons are enabled while their field holds something.
//  - The type box lists the type tree, each type with its ancestors joined by "."; choosing
//    one sets the party's type (Delete clears it), and the box follows the row.
//  - The contacts tab: a read-only grid of the party's contacts with new, edit and delete
//    buttons and a pop-up (new, edit, delete, phone, e-mail); a contact of a new party waits
//    until the user agrees to store the party; Enter or a double click edits; deleting asks
//    with the contact's full name.
//  - The currency and type buttons open their lists at the party's choice.
//
// A family's editor derives from it and builds its tabs in its constructor with the frame's
// pieces, in the order their controls take the focus: addPage() for each tab,
// makeAddressRows(), addEdit()/addCheck()/addLookup() for its own fields, makeTypeRow(),
// makeCurrencyRow(), makeContactsTab(), makeNotesTab(), and last finishForm(). It implements
// checkRecord() with its own checks.
class PartyEditor : public ui::EditForm, public ContactEditorWindow
{
    Q_OBJECT
public:
    PartyEditor(PartyEditorFamily family, ModuleContext &context, const store::DatabasePtr &db,
        QWidget *parent = nullptr);
    ~PartyEditor() override;

    const PartyEditorFamily &editorFamily() const { return family_; }

    store::Table *tblCurrency;
    QTabWidget *PageControl1;
    ui::DbEdit *editAddressLine1, *editAddressLine2, *editCity, *editStateProv, *editZipCode;
    ui::DbEdit *editCountry, *editContact, *editPhone, *editFax, *editEMail, *editWebPage;
    ui::DbCheck *chkSuspended = nullptr;
    ui::DbLookupCombo *cboCurrency = nullptr;
    ui::DbGrid *grdContacts = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *popNew, *popEdit, *popDelete, *popPhone, *popEmail;
    ui::DbMemo *memoNotes = nullptr;
    QAction *mnuWordWrap = nullptr;
    QPushButton *btnEmail, *btnWebPage, *btnPhone, *btnCurrency = nullptr;
    QPushButton *btnNew, *btnEdit, *btnDelete;
    QPushButton *btnOK, *btnCancel;

    // A new party: number and key taken from the family's counter, then the row in insert state
    // with the family's defaults. When the counter cannot be had the lock message shows and
    // false is returned (no row).
    bool NewRecord();
    // The party `partyId`; false when there is none.
    bool EditRecord(qint64 partyId);
    // The checks in order (focus on the control of the failing field), the post, the list put
    // on the party. Throws ui::UserError.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    // Contacts: new (after storing a new party when the user agrees), edit, delete.
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void popPhoneClick();
    void popEmailClick();
    void btnEmailClick();
    void btnWebPageClick();
    void btnPhoneClick();
    // The currency list and the type tree opened at the party's choice.
    void btnCurrencyClick();
    void btnTypeClick();
    void FormShow();
    // The caption and the buttons follow the party row, the pop-up's entries the contact row.
    void dsPartyDataChange();
    void dsContactDataChange();

    std::optional<qint64> currentPartyId() const override;
    void locateContact(qint64 contactId) override;

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;
    bool entersMoveFocus(const QWidget *target) const override;

protected:
    void showEvent(QShowEvent *event) override;

    // The family's checks before the row is stored, in order: the first that fails calls
    // refuse(). The row's typed entries are in the fields already.
    virtual void checkRecord() = 0;
    // Puts the tab of `field`'s control up and throws ui::UserError(message) focusing it.
    [[noreturn]] void refuse(const QString &message, const QString &field);

    ModuleContext &context() const { return context_; }
    const store::DatabasePtr &database() const { return db_; }
    store::Table *party() const { return party_; }
    ui::DataSource *partySource() const { return partySource_; }
    store::Table *contacts() const { return contacts_; }
    ui::DataSource *contactSource() const { return contactSource_; }
    ui::DbEdit *numberBox() const { return numberBox_; }
    ui::DbEdit *nameBox() const { return nameBox_; }
    QComboBox *typeBox() const { return typeBox_; }
    QPushButton *typeButton() const { return typeButton_; }
    // The key the party's `field` holds; nothing when it is null.
    std::optional<qint64> keyOf(const QString &field) const;
    // Opens `list` (OpenAndLocate) at the key the party's `field` holds.
    void openList(const ListAtRecord &list, const QString &field);

    // Typed text of `field` stored in upper case.
    static void upperCaseEntry(store::Field *field);
    static QHBoxLayout *withButton(QWidget *box, QPushButton *button);

    // A tab of PageControl1 named `name`.
    QWidget *addPage(const char *name, const char *caption);
    // Data controls on the party row; edits and lookups are the controls their field's refusal
    // focuses.
    ui::DbEdit *addEdit(const QString &name, const QString &field, QWidget *parent);
    ui::DbCheck *addCheck(
        const char *name, const char *field, const char *caption, QWidget *parent);
    ui::DbLookupCombo *addLookup(const char *name, const char *field, ui::DataSource *list,
        const char *key, const char *shown, QWidget *parent);
    // The number and name boxes, the address lines, the contact, the phone (its dial button
    // hidden), fax, e-mail and web page rows with their buttons.
    void makeAddressRows(QFormLayout *form, QWidget *tab, const PartyAddressLabels &labels);
    // The type box (cbo + type stem) and its button; the row to put under the family's label.
    QHBoxLayout *makeTypeRow(QWidget *parent);
    // cboCurrency and btnCurrency; the row to put under the family's label.
    QHBoxLayout *makeCurrencyRow(QWidget *parent);
    void makeContactsTab(QWidget *tab);
    void makeNotesTab(QWidget *tab);
    // btnOK and btnCancel, the layout, the size, the handlers, the type list and the first
    // state of the caption and buttons.
    void finishForm(int width, int height);

private:
    void focusControl(QWidget *control);
    void fillTypes();
    void showType();
    void typeChosen(int index);
    bool editing() const;

    const PartyEditorFamily family_;
    ModuleContext &context_;
    store::DatabasePtr db_;
    store::Table *party_;
    ui::DataSource *partySource_;
    store::Table *contacts_;
    ui::DataSource *contactSource_;
    ui::DataSource *currencySource_;
    ui::DbEdit *numberBox_ = nullptr;
    ui::DbEdit *nameBox_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    QPushButton *typeButton_ = nullptr;
    QHash<QString, QWidget *> controls_;
    std::optional<PartyNo> pending_;
    bool showingType_ = false;
};

} // namespace core
