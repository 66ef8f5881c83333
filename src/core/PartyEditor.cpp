/*
 * Edits one party and its contacts, with the table, field names, texts and numbering taken from
 * family_. The constructor opens the tables and installs their hooks. The pages are then built
 * with the make methods, and finishForm() connects the controls, so the address, type, currency
 * and contact controls must exist before it runs. NewRecord() or EditRecord() puts party_ on a row
 * and SaveRecord() posts it. Changes to the data come back through the data sources' signals to
 * dsPartyDataChange(), showType() and dsContactDataChange(), which keep the title, buttons and
 * type box in step.
 */
#include "core/PartyEditor.h"

#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/TypeTree.h"
#include "core/WebPage.h"
#include "core/WindowCommands.h"
#include "store/Error.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace core {

namespace {

    // The type box's list: every type shown with its ancestors' names joined by ".", in tree
    // order.
    void addTypes(
        QComboBox *box, const TypeTree &tree, const std::vector<int> &nodes, const QString &prefix)
    {
        // A parent is added before its children and its path becomes their prefix: "Retail" under
        // "Local" is listed as "Local.Retail" right after "Local" and any earlier siblings with
        // their subtrees.
        for (int n : nodes) {
            const TypeTree::Node &node = tree.nodes()[n];
            const QString path
                = prefix.isEmpty() ? node.name : prefix + QLatin1Char('.') + node.name;
            // The key travels as item data; showType() searches by it and typeChosen() reads it
            // back, so a row's position carries no meaning.
            box->addItem(path, node.key);
            addTypes(box, tree, node.children, path);
        }
    }

    // Shared by the e-mail box's length limit and the EMail field's setText hook, so that box and
    // field cut at the same length.
    constexpr int emailChars = 30;

} // namespace

// The base takes its form name before `family` is moved; the body must read family_, as the
// parameter has been emptied by then.
PartyEditor::PartyEditor(
    PartyEditorFamily family, ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(family.formName, parent)
    , family_(std::move(family))
    , context_(context)
    , db_(db)
{
    setWindowTitle(family_.caption);
    setHelpContext(family_.helpContext);
    setSaveQuestion(QStringLiteral("要保存改变吗?"));

    tblCurrency = new store::Table(db, QStringLiteral("Currency"), this);
    tblCurrency->setObjectName(QStringLiteral("tblCurrency"));
    tblCurrency->setIndexName(QStringLiteral("CurrencyName1"));
    tblCurrency->open();
    currencySource_ = new ui::DataSource(tblCurrency, this);

    party_ = new store::Table(db, family_.table, this);
    party_->setObjectName(family_.tableName());
    // The number and key were taken before the row began; the defaults are no change of the
    // user's, so closing the new party untouched asks nothing.
    party_->hooks.newRecord = [this](store::Dataset &row) {
        // pending_ is filled by NewRecord() for the length of its append(). A row begun without it
        // gets no number or defaults from this hook.
        if (pending_)
            fillNewParty(*db_, *family_.numbering, *pending_, row);
    };
    party_->open();
    installWebPageEntry(party_->fieldByName(QStringLiteral("WebPage")));
    upperCaseEntry(party_->fieldByName(QStringLiteral("ZipCode")));
    party_->fieldByName(QStringLiteral("EMail"))->hooks.setText
        = [](store::Field &f, const QString &text) { f.setAsString(text.left(emailChars)); };
    // A party with documents keeps its currency: they post at the party's currency.
    party_->fieldByName(QStringLiteral("CurrencyID"))->hooks.validate
        = [this](store::Field &, const QVariant &) {
              // A party still being entered is not checked, so its currency can be chosen freely
              // until the first save.
              if (party_->state() == store::DatasetState::Insert)
                  return;
              // One document is enough to refuse the change. The combo is looked up when the
              // refusal is thrown, because it is built after this hook is installed.
              const std::optional<qint64> id = keyOf(family_.keyField);
              if (id && family_.documentCount(*db_, *id) > 0)
                  throw ui::UserError(family_.currencyLockedText, controls_.value("CurrencyID"));
          };
    partySource_ = new ui::DataSource(party_, this);
    partySource_->setObjectName(QStringLiteral("ds") + family_.table);
    setRecordDataset(party_);

    contacts_ = new store::Table(db, family_.contactTable, this);
    contacts_->setObjectName(QStringLiteral("tbl") + family_.contactTable);
    contacts_->setIndexName(family_.contactIndex);
    // The contacts are tied to the party through the same key field in both tables, so the grid
    // and the contact buttons work on the current party's contacts.
    contacts_->setMasterSource(party_, family_.keyField, family_.keyField);
    contacts_->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    contacts_->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(contactFullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                ds.fieldByName(QStringLiteral("LastName"))->asString()));
    };
    contacts_->open();
    contactSource_ = new ui::DataSource(contacts_, this);
    contactSource_->setObjectName(QStringLiteral("ds") + family_.contactTable);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
}

PartyEditor::~PartyEditor()
{
    // The tables, sources and tabs are child objects, destroyed by the base after this body, when
    // the editor's own members are gone. Hooks and signals that call back into the editor are cut
    // here, as one fired during that teardown would reach a half-destroyed object. The contacts
    // are also untied from party_ so that they do not follow it while it goes.
    party_->hooks = {};
    contacts_->clearMasterSource();
    disconnect(partySource_, nullptr, this, nullptr);
    disconnect(contactSource_, nullptr, this, nullptr);
    disconnect(PageControl1, nullptr, this, nullptr);
}

void PartyEditor::upperCaseEntry(store::Field *field)
{
    // Typed text such as "k1a 0b1" is stored as "K1A 0B1".
    field->hooks.setText
        = [](store::Field &f, const QString &text) { f.setAsString(text.toUpper()); };
}

QHBoxLayout *PartyEditor::withButton(QWidget *box, QPushButton *button)
{
    // Made without a parent: the form or layout the row is added to becomes its owner. The stretch
    // of 1 gives spare width to the box and leaves the button at its own size.
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

QWidget *PartyEditor::addPage(const char *name, const char *caption)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    // Tabs stand in the order of these calls. Page 0 is where FormShow() and SaveRecord() turn to
    // reach numberBox_, so the page with the address rows has to be added first.
    PageControl1->addTab(w, QString::fromUtf8(caption));
    return w;
}

ui::DbEdit *PartyEditor::addEdit(const QString &name, const QString &field, QWidget *parent)
{
    auto *box = new ui::DbEdit(partySource_, field, parent);
    box->setObjectName(name);
    // Keyed by field name so that refuse() can find the box for a field; a second control added
    // for the same field would take the first one's place.
    controls_.insert(field, box);
    return box;
}

ui::DbCheck *PartyEditor::addCheck(
    const char *name, const char *field, const char *caption, QWidget *parent)
{
    auto *box = new ui::DbCheck(parent);
    box->setObjectName(QLatin1String(name));
    box->setText(QString::fromUtf8(caption));
    box->setDataSource(partySource_);
    box->setDataField(QLatin1String(field));
    return box;
}

// `field` is the party's column that receives the choice, `key` the list table's column it is
// matched with, and `shown` the column the user reads. For the currency, CurrencyID is stored
// while CurrencyName is displayed.
ui::DbLookupCombo *PartyEditor::addLookup(const char *name, const char *field, ui::DataSource *list,
    const char *key, const char *shown, QWidget *parent)
{
    auto *box = new ui::DbLookupCombo(parent);
    box->setObjectName(QLatin1String(name));
    box->setDataSource(partySource_);
    box->setDataField(QLatin1String(field));
    box->setListSource(list);
    box->setKeyField(QLatin1String(key));
    box->setListFields(QLatin1String(shown));
    controls_.insert(QLatin1String(field), box);
    return box;
}

void PartyEditor::makeAddressRows(QFormLayout *form, QWidget *tab, const PartyAddressLabels &labels)
{
    // The object name is made from the field name: a number field "VendorNo" gives "editVendorNo".
    numberBox_ = addEdit(QStringLiteral("edit") + family_.numberField, family_.numberField, tab);
    form->addRow(labels.number, numberBox_);
    nameBox_ = addEdit(QStringLiteral("edit") + family_.nameField, family_.nameField, tab);
    form->addRow(labels.name, nameBox_);
    editAddressLine1 = addEdit("editAddressLine1", "AddressLine1", tab);
    form->addRow(labels.address, editAddressLine1);
    editAddressLine2 = addEdit("editAddressLine2", "AddressLine2", tab);
    form->addRow(QString(), editAddressLine2);
    editCity = addEdit("editCity", "City", tab);
    form->addRow(QString(), editCity);
    editStateProv = addEdit("editStateProv", "StateProv", tab);
    editZipCode = addEdit("editZipCode", "ZipCode", tab);
    editCountry = addEdit("editCountry", "Country", tab);
    // State, postal code and country share one row; the empty label marks it as a continuation of
    // the address.
    auto *place = new QHBoxLayout;
    place->addWidget(editStateProv);
    place->addWidget(editZipCode);
    place->addWidget(editCountry);
    form->addRow(QString(), place);
    editContact = addEdit("editContact", "Contact", tab);
    form->addRow(labels.contact, editContact);
    editPhone = addEdit("editPhone", "Phone", tab);
    btnPhone = ui::lookupButton(tab, QStringLiteral("btnPhone"));
    // Hidden, yet it must be created: finishForm() connects it and dsPartyDataChange() enables or
    // disables it.
    btnPhone->setVisible(false);
    form->addRow(labels.phone, withButton(editPhone, btnPhone));
    editFax = addEdit("editFax", "Fax", tab);
    form->addRow(labels.fax, editFax);
    editEMail = addEdit("editEMail", "EMail", tab);
    editEMail->setMaxLength(emailChars);
    btnEmail = ui::lookupButton(tab, QStringLiteral("btnEmail"));
    form->addRow(labels.email, withButton(editEMail, btnEmail));
    editWebPage = addEdit("editWebPage", "WebPage", tab);
    btnWebPage = ui::lookupButton(tab, QStringLiteral("btnWebPage"));
    form->addRow(labels.webPage, withButton(editWebPage, btnWebPage));
}

QHBoxLayout *PartyEditor::makeTypeRow(QWidget *parent)
{
    // A plain combo box, not bound to a data source. Its value is carried by hand, from the row by
    // showType() and to the row by typeChosen().
    typeBox_ = new QComboBox(parent);
    typeBox_->setObjectName(QStringLiteral("cbo") + family_.typeKeyStem());
    controls_.insert(family_.typeField, typeBox_);
    typeButton_ = ui::lookupButton(parent, QStringLiteral("btn") + family_.typeKeyStem());
    return withButton(typeBox_, typeButton_);
}

QHBoxLayout *PartyEditor::makeCurrencyRow(QWidget *parent)
{
    cboCurrency = addLookup(
        "cboCurrency", "CurrencyID", currencySource_, "CurrencyID", "CurrencyName", parent);
    btnCurrency = ui::lookupButton(parent, QStringLiteral("btnCurrency"));
    return withButton(cboCurrency, btnCurrency);
}

void PartyEditor::makeContactsTab(QWidget *tab)
{
    grdContacts = new ui::DbGrid(contactSource_, tab);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    // Contacts are changed in their own form, opened by btnNewClick() and btnEditClick(), not in
    // the cells.
    grdContacts->setReadOnly(true);
    grdContacts->setColumns(
        { ui::GridColumn(QStringLiteral("LastName"), family_.contactLastNameCaption, 90),
            ui::GridColumn(QStringLiteral("FirstName"), QStringLiteral("英文名字"), 90),
            ui::GridColumn(QStringLiteral("JobTitle"), QStringLiteral("职务"), 132),
            ui::GridColumn(QStringLiteral("BusinessPhone"), family_.contactPhoneCaption, 90) });
    btnNew = new QPushButton(QStringLiteral("新建(&N)"), tab);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("编辑(&E)"), tab);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), tab);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    PopupMenu1 = new QMenu(grdContacts);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto popup = [&](const char *name, const char *caption) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    popNew = popup("popNew", "新建");
    popEdit = popup("popEdit", "编辑");
    popDelete = popup("popDelete", "删除");
    PopupMenu1->addSeparator();
    popPhone = popup("popPhone", "电话");
    popEmail = popup("popEmail", "E-Mail");
    grdContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so the viewport does the
    // mapping; mapping from the grid itself would shift the menu by the header's size.
    connect(grdContacts, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(grdContacts->viewport()->mapToGlobal(at)); });
    auto *contactButtons = new QVBoxLayout;
    contactButtons->addWidget(btnNew);
    contactButtons->addWidget(btnEdit);
    contactButtons->addWidget(btnDelete);
    contactButtons->addStretch(1);
    auto *contactsLayout = new QHBoxLayout(tab);
    contactsLayout->addWidget(grdContacts, 1);
    contactsLayout->addLayout(contactButtons);
}

void PartyEditor::makeNotesTab(QWidget *tab)
{
    memoNotes = new ui::DbMemo(partySource_, QStringLiteral("Notes"), tab);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    mnuWordWrap = addWordWrapMenu(memoNotes);
    auto *notesLayout = new QVBoxLayout(tab);
    notesLayout->addWidget(memoNotes);
}

void PartyEditor::finishForm(int width, int height)
{
    addPagesAndButtons(this, PageControl1, btnOK, btnCancel);
    resize(width, height);

    using W = PartyEditor;
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &W::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &W::btnCancelClick);
    ui::connectHandler(btnNew, &QPushButton::clicked, this, &W::btnNewClick);
    ui::connectHandler(btnEdit, &QPushButton::clicked, this, &W::btnEditClick);
    ui::connectHandler(btnDelete, &QPushButton::clicked, this, &W::btnDeleteClick);
    // The menu entries share the buttons' handlers, and a double click on a contact acts as Edit.
    ui::connectHandler(popNew, &QAction::triggered, this, &W::btnNewClick);
    ui::connectHandler(popEdit, &QAction::triggered, this, &W::btnEditClick);
    ui::connectHandler(popDelete, &QAction::triggered, this, &W::btnDeleteClick);
    ui::connectHandler(popPhone, &QAction::triggered, this, &W::popPhoneClick);
    ui::connectHandler(popEmail, &QAction::triggered, this, &W::popEmailClick);
    ui::connectHandler(grdContacts, &QAbstractItemView::doubleClicked, this, &W::btnEditClick);
    ui::connectHandler(btnEmail, &QPushButton::clicked, this, &W::btnEmailClick);
    ui::connectHandler(btnWebPage, &QPushButton::clicked, this, &W::btnWebPageClick);
    ui::connectHandler(btnPhone, &QPushButton::clicked, this, &W::btnPhoneClick);
    ui::connectHandler(btnCurrency, &QPushButton::clicked, this, &W::btnCurrencyClick);
    ui::connectHandler(typeButton_, &QPushButton::clicked, this, &W::btnTypeClick);
    // activated comes from the user's choice and not from setCurrentIndex(), so showing the row's
    // type does not write it back.
    connect(typeBox_, &QComboBox::activated, this,
        [this](int index) { ui::guarded([&] { typeChosen(index); }); });
    connect(partySource_, &ui::DataSource::stateChanged, this, [this] { dsPartyDataChange(); });
    connect(partySource_, &ui::DataSource::currentChanged, this, [this] {
        dsPartyDataChange();
        showType();
    });
    // A null field names no particular column, so the type box is brought up to date as well; a
    // named field does so just when it is the type.
    connect(partySource_, &ui::DataSource::fieldChanged, this, [this](store::Field *field) {
        dsPartyDataChange();
        if (!field || field->name() == family_.typeField)
            showType();
    });
    connect(
        contactSource_, &ui::DataSource::currentChanged, this, [this] { dsContactDataChange(); });
    connect(contactSource_, &ui::DataSource::dataReset, this, [this] { dsContactDataChange(); });

    // The tables were opened before these connections were made, so the first display is brought
    // about by hand. fillTypes() ends with showType().
    fillTypes();
    dsPartyDataChange();
    dsContactDataChange();
}

bool PartyEditor::editing() const
{
    return party_->state() == store::DatasetState::Edit
        || party_->state() == store::DatasetState::Insert;
}

std::optional<qint64> PartyEditor::keyOf(const QString &field) const
{
    // A null field gives no key at all, which keeps it apart from key 0.
    const store::Field *f = party_->fieldByName(field);
    if (f->isNull())
        return std::nullopt;
    return f->asLargeInt();
}

void PartyEditor::focusControl(QWidget *control)
{
    // Climbs from the control until an ancestor turns out to be a tab page, since indexOf() gives
    // -1 for a widget that is not one. A control directly on the first page gives -1, then its
    // parent gives 0. A control outside the tabs, or a null one, leaves the page as it is. The
    // keyboard focus is not set here.
    for (QWidget *w = control; w; w = w->parentWidget()) {
        const int index = PageControl1->indexOf(w);
        if (index >= 0) {
            PageControl1->setCurrentIndex(index);
            break;
        }
    }
}

void PartyEditor::refuse(const QString &message, const QString &field)
{
    // A field without an entry in controls_ gives a null control: the page stays and the refusal
    // is thrown all the same. Its page is brought forward before the throw, so that the control
    // named in the error is on view.
    QWidget *control = controls_.value(field);
    focusControl(control);
    throw ui::UserError(message, control);
}

bool PartyEditor::NewRecord()
{
    try {
        // The number is allocated before a row is begun, so a locked counter leaves nothing to
        // undo: the user is told and the caller gets false. Other store errors go on to the
        // caller.
        pending_ = AllocatePartyNo(*db_, *family_.numbering);
    } catch (const store::Error &e) {
        if (e.code() != store::code::lockFailed)
            throw;
        ui::Messages::error(partyCounterLockedText(*family_.numbering));
        return false;
    }
    // append() runs the newRecord hook, which reads pending_; it is cleared straight after, so
    // that a later row cannot receive the same number and key.
    party_->append();
    pending_.reset();
    dsPartyDataChange();
    showType();
    return true;
}

bool PartyEditor::EditRecord(qint64 partyId)
{
    // The title, buttons and type box are refreshed whether or not the party was found; the caller
    // learns the outcome from the result.
    const bool found = party_->locate(family_.keyField, { partyId });
    dsPartyDataChange();
    showType();
    return found;
}

void PartyEditor::SaveRecord()
{
    // With no edit under way there is nothing to post, so OK on an untouched party goes straight
    // to closing.
    if (!editing())
        return;
    // What the boxes hold has to be in the row before checkRecord() judges it and post() writes
    // it, hence this order.
    partySource_->updateRecord();
    checkRecord();
    try {
        party_->post();
    } catch (const store::Error &e) {
        // A key violation is reported as a number already in use, on the page and box where it can
        // be changed. Other failures are passed on unchanged.
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(family_.numberExistsText, numberBox_);
        }
        throw;
    }
    const std::optional<qint64> saved = keyOf(family_.keyField);
    // The party is already posted here, so trouble in the list window must not make the save look
    // failed. With no such list open, the cast gives null and the step is skipped.
    ignoringErrors([&] {
        if (auto *list = dynamic_cast<ListWindow *>(findWindow(family_.listName))) {
            // Re-read before locating: a party just added is not among the rows the list read
            // earlier.
            list->refreshDataset(family_.tableName());
            list->locateRecord(family_.tableName(), family_.keyField, saved);
        }
    });
    db_->flush();
}

void PartyEditor::btnOKClick()
{
    // A refusal thrown by SaveRecord() skips close(), so the form stays open with the user's
    // entries.
    SaveRecord();
    close();
}

void PartyEditor::btnCancelClick()
{
    // The edit is dropped first, so that closing finds no changes to ask about.
    discardChanges();
    close();
}

void PartyEditor::discardChanges()
{
    if (editing())
        party_->cancel();
}

void PartyEditor::btnNewClick()
{
    grdContacts->setFocus();
    // A contact refers to its party by key, so a party still being inserted has to be saved first.
    // An answer other than Yes gives up the new contact. A party in plain edit is not saved here,
    // since its row already exists.
    if (party_->state() == store::DatasetState::Insert) {
        if (ui::Messages::question(family_.contactSaveQuestion) != ui::Button::Yes)
            return;
        try {
            SaveRecord();
        } catch (const ui::UserError &e) {
            // The number-in-use refusal is recognised by its text and reworded for someone who was
            // adding a contact, if the family supplies such wording. This relies on SaveRecord()
            // throwing numberExistsText unaltered.
            if (!family_.contactNumberExistsText.isEmpty() && e.text() == family_.numberExistsText)
                throw ui::UserError(family_.contactNumberExistsText, numberBox_);
            throw;
        }
    }
    ui::Hourglass hourglass;
    ContactForm *contact = family_.makeContactForm(db_);
    // The name is read from the row as it stands, so it may include a change that is not saved
    // yet.
    contact->PartyName = party_->fieldByName(family_.nameField)->asString();
    contact->PartyID = keyOf(family_.keyField);
    showPrepared(contact, [](ContactForm &f) { f.NewContact(); });
}

void PartyEditor::btnEditClick()
{
    const store::Field *id = contacts_->fieldByName(QStringLiteral("ContactID"));
    // With no contact to edit, Edit, Enter and a double click all start a new one.
    if (contacts_->isEmpty() || id->isNull()) {
        btnNewClick();
        return;
    }
    grdContacts->setFocus();
    // Copied out of the field, because the field's value changes whenever contacts_ moves to
    // another row.
    const qint64 contactId = id->asLargeInt();
    ui::Hourglass hourglass;
    ContactForm *contact = family_.makeContactForm(db_);
    contact->PartyName = party_->fieldByName(family_.nameField)->asString();
    // A false result means the form could not be brought up on that contact, so the grid is
    // re-read in case the row is gone.
    if (!showPrepared(contact, [&](ContactForm &f) { return f.EditContact(contactId); }))
        contacts_->refresh();
}

void PartyEditor::btnDeleteClick()
{
    if (contacts_->isEmpty())
        return;
    // Read before the deletion, while the contact is still the current row.
    const QString name = contacts_->fieldByName(QStringLiteral("FullName"))->asString();
    if (ui::Messages::question(
            QStringLiteral("删除 '") + name + QStringLiteral("'") + family_.contactDeleteMark,
            ui::Button::Ok | ui::Button::Cancel)
        != ui::Button::Ok)
        return;
    contacts_->deleteRecord();
    db_->flush();
}

void PartyEditor::popPhoneClick()
{
    dialPhone(contacts_->fieldByName(QStringLiteral("FullName"))->asString(),
        contacts_->fieldByName(QStringLiteral("BusinessPhone"))->asString());
}

void PartyEditor::popEmailClick()
{
    openAddress(mailAddress(contacts_->fieldByName(QStringLiteral("EMail"))->asString()));
}

void PartyEditor::btnEmailClick()
{
    openAddress(mailAddress(party_->fieldByName(QStringLiteral("EMail"))->asString()));
}

void PartyEditor::btnWebPageClick()
{
    openAddress(webPageAddress(party_->fieldByName(QStringLiteral("WebPage"))->asString()));
}

void PartyEditor::btnPhoneClick()
{
    dialPhone(party_->fieldByName(family_.nameField)->asString(),
        party_->fieldByName(QStringLiteral("Phone"))->asString());
}

void PartyEditor::openList(const ListAtRecord &list, const QString &field)
{
    // `field` is the party's own column, while list.keyField belongs to the list's table. A null
    // field passes no key, and the list then opens on its first row.
    OpenAndLocate(context_, list, keyOf(field));
}

void PartyEditor::btnCurrencyClick()
{
    ListAtRecord list;
    list.right = QStringLiteral("Currencies");
    list.description = QStringLiteral("货币");
    list.formName = QStringLiteral("frmCurrencies");
    list.dataset = QStringLiteral("tblCurrency");
    list.keyField = QStringLiteral("CurrencyID");
    // The struct's default is true, so a master list has to switch it off; otherwise the steps for
    // a filter dialog would run, and this list names none.
    list.partyList = false;
    openList(list, QStringLiteral("CurrencyID"));
}

void PartyEditor::btnTypeClick()
{
    openList(family_.typeList, family_.typeField);
}

void PartyEditor::fillTypes()
{
    {
        // Clearing and refilling moves the combo's current index; the flag keeps showType() and
        // typeChosen() from acting until the list is complete. The inner block ends before
        // showType() is called, which would otherwise return at once.
        QScopedValueRollback guard(showingType_, true);
        typeBox_->clear();
        const TypeTree tree = TypeTree::load(*db_, *family_.types);
        addTypes(typeBox_, tree, tree.topLevel(), QString());
    }
    showType();
}

void PartyEditor::showType()
{
    if (showingType_ || !party_->isOpen())
        return;
    QScopedValueRollback guard(showingType_, true);
    const std::optional<qint64> type = keyOf(family_.typeField);
    // A null type and a type missing from the list both leave the box blank, as findData() gives
    // -1 for the latter. The field itself is not touched.
    typeBox_->setCurrentIndex(type ? typeBox_->findData(*type) : -1);
}

void PartyEditor::typeChosen(int index)
{
    if (showingType_)
        return;
    // The row must be in an editing state before a field is written. A party being inserted is in
    // one already, and calling edit() is left out for it.
    if (!editing())
        party_->edit();
    store::Field *type = party_->fieldByName(family_.typeField);
    // No type is null; type 0 is a type like any other.
    if (index < 0)
        type->clear();
    else
        type->setAsInteger(typeBox_->itemData(index).toLongLong());
}

void PartyEditor::dsPartyDataChange()
{
    if (!party_->isOpen())
        return;
    // Rows are missing just when the table is at rest: a first party being inserted is a row to
    // show even if the table holds none yet. For an empty table the texts are blank without
    // reading a field.
    const bool empty = party_->state() == store::DatasetState::Browse && party_->isEmpty();
    const auto text = [&](const QString &field) {
        return empty ? QString() : party_->fieldByName(field)->asString();
    };
    const QString name = text(family_.nameField);
    // A new party keeps the family's caption until a name is entered, and then shows the name as
    // the title. An empty table leaves the title as it was.
    if (party_->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(family_.newCaption);
    else if (!empty)
        setWindowTitle(name);
    btnPhone->setEnabled(!text(QStringLiteral("Phone")).isEmpty());
    btnEmail->setEnabled(!text(QStringLiteral("EMail")).isEmpty());
    btnWebPage->setEnabled(!text(QStringLiteral("WebPage")).isEmpty());
}

void PartyEditor::dsContactDataChange()
{
    const bool any = contacts_->isOpen() && !contacts_->isEmpty();
    // `any` is tested first, so no field is read when the contacts are closed or there are none.
    const auto has = [&](const char *field) {
        return any && !contacts_->fieldByName(QLatin1String(field))->asString().isEmpty();
    };
    popPhone->setEnabled(has("BusinessPhone"));
    popEmail->setEnabled(has("EMail"));
}

std::optional<qint64> PartyEditor::currentPartyId() const
{
    // A new party's row already carries its key, but nothing is stored under it yet, so no key is
    // given out.
    if (party_->state() == store::DatasetState::Insert)
        return std::nullopt;
    return keyOf(family_.keyField);
}

void PartyEditor::locateContact(qint64 contactId)
{
    // A contact just written in its own form is not among the rows read before, so the re-read
    // comes first.
    contacts_->refresh();
    contacts_->locate(QStringLiteral("ContactID"), { contactId });
}

bool PartyEditor::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete && target == typeBox_) {
        // Delete stands for "no type": -1 clears the field, and showType() then blanks the box,
        // which typeChosen() leaves alone. Returning true ends the key's handling here.
        typeChosen(-1);
        showType();
        return true;
    }
    // Both Enter keys open the current contact; entersMoveFocus() exempts the grid so that they do
    // not move the focus on instead.
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && target == grdContacts) {
        btnEditClick();
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

bool PartyEditor::entersMoveFocus(const QWidget *target) const
{
    if (target == grdContacts)
        return false;
    return ui::EditForm::entersMoveFocus(target);
}

void PartyEditor::FormShow()
{
    PageControl1->setCurrentIndex(0);
    numberBox_->setFocus();
}

void PartyEditor::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from the task bar;
    // skipping them leaves the user on the page and box in use.
    if (!event->spontaneous())
        FormShow();
}

} // namespace core
