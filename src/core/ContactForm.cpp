/*
 * Edits one contact row of a family's table: the constructor opens the table and builds data-aware
 * boxes on one shared data source. Signals of that source run dsContactDataChange, which keeps the
 * caption and the buttons in step with the row. Set PartyID and PartyName before NewContact or
 * EditContact, because the new-record hook and the caption read them then. OK goes through
 * SaveContact, which checks the name, posts, flushes and then moves open party editors to the
 * contact; Cancel drops the edit before closing. Free functions at the end give the button panel,
 * the word-wrap menu and the replaceable phone dialer.
 */
#include "core/ContactForm.h"

#include "core/LookUpsData.h"
#include "core/WebPage.h"
#include "core/WindowCommands.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace core {

namespace {

    // Only these two states hold an unposted row, so SaveContact and discardChanges ask here
    // before they post or cancel.
    bool contactEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    // Returned by reference so that setPhoneDialer can replace the stored function in place; it is
    // empty until then.
    PhoneDialer &phoneDialer()
    {
        static PhoneDialer dialer;
        return dialer;
    }

    // An editor of the family's parties: the editor's own name or that of a later copy.
    bool isPartyEditor(const QString &name, const QString &editorName)
    {
        if (name.compare(editorName, Qt::CaseInsensitive) == 0)
            return true;
        // The underscore is part of the prefix: with "frmCustomer" the name "frmCustomer_1"
        // matches, while "frmCustomerList" does not.
        const QString prefix = editorName + QLatin1Char('_');
        return name.startsWith(prefix, Qt::CaseInsensitive);
    }

} // namespace

QString contactFullName(const QString &firstName, const QString &lastName)
{
    return TdmLookUps::fullName(firstName, lastName);
}

// `family` is kept by reference, not copied, so the ContactFamily must outlive the form.
ContactForm::ContactForm(const ContactFamily &family, const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(family.formName, parent)
    , family_(family)
    , db_(db)
{
    setWindowTitle(family.caption);
    setSaveQuestion(family.words.saveQuestion);

    tblContact = new store::Table(db, family.table, this);
    tblContact->setObjectName(QStringLiteral("tbl") + family.table);
    // PartyID is read when the hook runs, not when the form is built, so the opener can set it
    // after construction. Without a PartyID the hook leaves the party field alone.
    tblContact->hooks.newRecord = [this](store::Dataset &row) {
        if (PartyID)
            row.fieldByName(family_.partyField)->setAsInteger(*PartyID);
    };
    tblContact->open();
    dsContact = new ui::DataSource(tblContact, this);
    dsContact->setObjectName(QStringLiteral("ds") + family.table);
    setRecordDataset(tblContact);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tabGeneral"));
    PageControl1->addTab(general, family.words.generalTab);
    auto *notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("tabNotes"));
    PageControl1->addTab(notesPage, QStringLiteral("备注"));

    const auto edit = [&](const char *name, const char *field, QWidget *parentWidget) {
        auto *box = new ui::DbEdit(dsContact, QLatin1String(field), parentWidget);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    // The button starts hidden but is still connected to dial() and enabled by dsContactDataChange
    // like a visible one.
    const auto dialButton = [&](const char *name) {
        auto *button = new QPushButton(QStringLiteral("..."), general);
        button->setObjectName(QLatin1String(name));
        button->setVisible(false);
        return button;
    };

    auto *nameBox = new QGroupBox(QStringLiteral("名称"), general);
    nameBox->setObjectName(QStringLiteral("grpName"));
    auto *nameForm = new QFormLayout(nameBox);
    editFirstName = edit("editFirstName", "FirstName", nameBox);
    editLastName = edit("editLastName", "LastName", nameBox);
    nameForm->addRow(family.words.firstNameLabel, editFirstName);
    nameForm->addRow(family.words.lastNameLabel, editLastName);

    auto *form = new QFormLayout;
    editJobTitle = edit("editJobTitle", "JobTitle", general);
    form->addRow(QStringLiteral("职务:"), editJobTitle);
    // Adds one line to `form`: the phone box takes the spare width, then the dial button. The
    // extension box is optional; home, cellular and pager pass nullptr and get no extension label
    // either.
    const auto phoneRow
        = [&](const QString &label, ui::DbEdit *phone, QPushButton *button, ui::DbEdit *ext) {
              auto *row = new QHBoxLayout;
              row->addWidget(phone, 1);
              row->addWidget(button);
              if (ext) {
                  row->addWidget(new QLabel(QStringLiteral("分机:"), general));
                  row->addWidget(ext);
              }
              form->addRow(label, row);
          };
    editBusinessPhone = edit("editBusinessPhone", "BusinessPhone", general);
    editBusinessPhoneExt = edit("editBusinessPhoneExt", "BusinessPhoneExt", general);
    btnBusinessPhone = dialButton("btnBusinessPhone");
    phoneRow(family.words.phone1Label, editBusinessPhone, btnBusinessPhone, editBusinessPhoneExt);
    editBusinessPhone2 = edit("editBusinessPhone2", "BusinessPhone2", general);
    editBusinessPhone2Ext = edit("editBusinessPhone2Ext", "BusinessPhone2Ext", general);
    btnBusinessPhone2 = dialButton("btnBusinessPhone2");
    phoneRow(
        family.words.phone2Label, editBusinessPhone2, btnBusinessPhone2, editBusinessPhone2Ext);
    editHomePhone = edit("editHomePhone", "HomePhone", general);
    btnHomePhone = dialButton("btnHomePhone");
    phoneRow(QStringLiteral("宅电:"), editHomePhone, btnHomePhone, nullptr);
    editFax = edit("editFax", "Fax", general);
    form->addRow(QStringLiteral("传真:"), editFax);
    editCellular = edit("editCellular", "Cellular", general);
    btnCellular = dialButton("btnCellular");
    phoneRow(QStringLiteral("手机:"), editCellular, btnCellular, nullptr);
    editPager = edit("editPager", "Pager", general);
    btnPager = dialButton("btnPager");
    phoneRow(QStringLiteral("传呼:"), editPager, btnPager, nullptr);
    editEMail = edit("editEMail", "EMail", general);
    btnEmail = new QPushButton(QStringLiteral("..."), general);
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(editEMail, 1);
    mailRow->addWidget(btnEmail);
    form->addRow(QStringLiteral("E-Mail:"), mailRow);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(nameBox);
    generalLayout->addLayout(form);
    generalLayout->addStretch(1);

    memoNotes = new ui::DbMemo(dsContact, QStringLiteral("Notes"), notesPage);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    mnuWordWrap = addWordWrapMenu(memoNotes, family.words.wordWrapItem);
    auto *notesLayout = new QVBoxLayout(notesPage);
    notesLayout->addWidget(memoNotes);

    // btnOK and btnCancel get their values here, through reference parameters, so they must not be
    // connected any earlier.
    addPagesAndButtons(this, PageControl1, btnOK, btnCancel);
    resize(420, 440);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &ContactForm::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &ContactForm::btnCancelClick);
    ui::connectHandler(btnEmail, &QPushButton::clicked, this, &ContactForm::btnEmailClick);
    const std::pair<QPushButton *, ui::DbEdit *> dials[]
        = { { btnBusinessPhone, editBusinessPhone }, { btnBusinessPhone2, editBusinessPhone2 },
              { btnCellular, editCellular }, { btnPager, editPager },
              { btnHomePhone, editHomePhone } };
    for (const auto &[button, phone] : dials) {
        // The init-capture `phone = phone` makes an ordinary copy of the pointer, because a
        // structured binding could not be captured by name before C++20.
        ui::connectHandler(
            button, &QPushButton::clicked, this, [this, phone = phone] { dial(phone); });
    }
    // Connected last, since the handler touches buttons that must exist by then. The table was
    // opened before this, so the first caption comes from the direct calls in NewContact and
    // EditContact.
    connect(dsContact, &ui::DataSource::stateChanged, this, [this] { dsContactDataChange(); });
    connect(dsContact, &ui::DataSource::currentChanged, this, [this] { dsContactDataChange(); });
    connect(dsContact, &ui::DataSource::fieldChanged, this, [this] { dsContactDataChange(); });
}

ContactForm::~ContactForm()
{
    // The table and the data source are children of the form and are destroyed by its QObject
    // base, after PartyID and the other members are gone. Clearing the hook and cutting the
    // signals first keeps them from calling into a half-destroyed form.
    tblContact->hooks = {};
    disconnect(dsContact, nullptr, this, nullptr);
}

QString ContactForm::FullName() const
{
    // An empty table has no row to read while browsing, but in insert state it has the row being
    // typed. That is why isEmpty() counts only together with Browse.
    if (!tblContact->isOpen()
        || (tblContact->state() == store::DatasetState::Browse && tblContact->isEmpty()))
        return {};
    return contactFullName(tblContact->fieldByName(QStringLiteral("FirstName"))->asString(),
        tblContact->fieldByName(QStringLiteral("LastName"))->asString());
}

void ContactForm::NewContact()
{
    tblContact->append();
    // Called directly so that the caption is right on return. PartyName is a plain member that
    // nothing watches, so setting it later does not change the caption until the row next changes.
    dsContactDataChange();
}

bool ContactForm::EditContact(qint64 contactId)
{
    const bool found = tblContact->locate(QStringLiteral("ContactID"), { contactId });
    // Runs whether or not the contact was found, so the caption and buttons match the row the
    // table is on.
    dsContactDataChange();
    return found;
}

void ContactForm::dsContactDataChange()
{
    if (!tblContact->isOpen())
        return;
    const QString name = FullName();
    const store::Field *id = tblContact->fieldByName(QStringLiteral("ContactID"));
    // A row in insert state counts as unsaved even if it already has a ContactID.
    const bool saved = tblContact->state() != store::DatasetState::Insert && !id->isNull();
    // A new contact shows the "new" caption only until a name is typed; from then on it reads
    // name, joining words, party name, like a stored one. A stored row without a name also takes
    // this branch, with the name part empty.
    if (saved || !name.isEmpty())
        setWindowTitle(name + family_.words.captionJoin + PartyName);
    else
        setWindowTitle(family_.words.newCaption + PartyName);
    const auto has = [this](const char *field) {
        return !tblContact->fieldByName(QLatin1String(field))->asString().isEmpty();
    };
    btnEmail->setEnabled(has("EMail"));
    btnBusinessPhone->setEnabled(has("BusinessPhone"));
    btnBusinessPhone2->setEnabled(has("BusinessPhone2"));
    btnCellular->setEnabled(has("Cellular"));
    btnPager->setEnabled(has("Pager"));
    btnHomePhone->setEnabled(has("HomePhone"));
}

void ContactForm::SaveContact()
{
    if (contactEditing(tblContact)) {
        // Comes before the name check, so that FullName() and post() work on the updated row.
        dsContact->updateRecord();
        if (FullName().isEmpty()) {
            // editFirstName sits on the first page, so that page is brought forward before the
            // error names the box. Nothing has been posted yet, and the row stays in its editing
            // state.
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(family_.words.noNameRefusal, editFirstName);
        }
        tblContact->post();
        db_->flush();
    }
    // Reached also when there was nothing to post, so pressing OK on an unchanged contact still
    // moves the open editors to it.
    const store::Field *party = tblContact->fieldByName(family_.partyField);
    const store::Field *contact = tblContact->fieldByName(QStringLiteral("ContactID"));
    if (party->isNull() || contact->isNull())
        return;
    // Both keys are copied out before the loop, which then no longer depends on the table's
    // current row.
    const qint64 partyId = party->asLargeInt();
    const qint64 contactId = contact->asLargeInt();
    for (QWidget *window : ui::formRegistry().windows()) {
        if (!isPartyEditor(window->objectName(), family_.editorName))
            continue;
        // The name match alone does not prove the type, so a window that does not implement
        // ContactEditorWindow is skipped. An editor whose party is not saved yet returns nullopt,
        // which never equals partyId, and is skipped too.
        auto *editor = dynamic_cast<ContactEditorWindow *>(window);
        if (!editor || editor->currentPartyId() != partyId)
            continue;
        // The contact is already stored at this point, so trouble in one editor must not keep the
        // others from being positioned.
        ignoringErrors([&] { editor->locateContact(contactId); });
    }
}

void ContactForm::btnOKClick()
{
    // When SaveContact throws, close() is not reached and the form stays open with the input
    // intact.
    SaveContact();
    close();
}

void ContactForm::btnCancelClick()
{
    // The edit is cancelled first so that close() finds no pending change to ask about.
    discardChanges();
    close();
}

void ContactForm::discardChanges()
{
    if (contactEditing(tblContact))
        tblContact->cancel();
}

void ContactForm::btnEmailClick()
{
    openAddress(mailAddress(tblContact->fieldByName(QStringLiteral("EMail"))->asString()));
}

void ContactForm::dial(const ui::DbEdit *phone)
{
    // A box without a field gives an empty number. The extension is not passed on.
    dialPhone(FullName(), phone->field() ? phone->field()->asString() : QString());
}

void ContactForm::FormShow()
{
    PageControl1->setCurrentIndex(0);
    editFirstName->setFocus();
}

void ContactForm::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the user's page and focus.
    if (!event->spontaneous())
        FormShow();
}

// `form` must not have a layout yet, because Qt does not replace an existing one when the
// QVBoxLayout is created on it. `ok` and `cancel` are pure outputs; their old values are
// overwritten.
void addPagesAndButtons(ui::EditForm *form, QWidget *pages, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("确定(&O)"), form);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel = new QPushButton(QStringLiteral("取消(&C)"), form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *pnlButtons = new QWidget(form);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(pages);
    layout->addWidget(pnlButtons);
    form->setSizeRestorePanel(pnlButtons);
}

QAction *addWordWrapMenu(ui::DbMemo *memo, const QString &caption)
{
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(memo);
    auto *wrap = menu->addAction(caption);
    wrap->setObjectName(QStringLiteral("mnuWordWrap"));
    wrap->setCheckable(true);
    // Captures only the memo, and both connections below use the memo as context, so they end when
    // it is destroyed.
    const auto applyWrap = [memo](bool on) {
        memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    };
    wrap->setChecked(true);
    // Applied by hand because toggled is connected only afterwards, so setChecked() above has no
    // listener.
    applyWrap(true);
    QObject::connect(wrap, &QAction::toggled, memo, applyWrap);
    QObject::connect(memo, &QWidget::customContextMenuRequested, memo,
        [memo, menu](const QPoint &at) { menu->popup(memo->mapToGlobal(at)); });
    return wrap;
}

PhoneDialer setPhoneDialer(PhoneDialer dialer)
{
    // Hands back the previous dialer, so a caller can install its own for a while and then restore
    // the old one.
    return std::exchange(phoneDialer(), std::move(dialer));
}

void dialPhone(const QString &contactName, const QString &phoneNumber)
{
    // An empty std::function throws when called, hence the test first.
    if (phoneDialer())
        phoneDialer()(contactName, phoneNumber);
    else
        notAvailable();
}

} // namespace core
