#include "payables/VendorForm.h"

#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/TypeTree.h"
#include "core/WebPage.h"
#include "core/WindowCommands.h"
#include "payables/VContactForm.h"
#include "payables/Vendor.h"
#include "payables/VendorTypes.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace payables {

namespace {

    bool vendorEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    void addVendorTypes(QComboBox *box, const core::TypeTree &tree, const std::vector<int> &nodes,
        const QString &prefix)
    {
        for (int n : nodes) {
            const core::TypeTree::Node &node = tree.nodes()[n];
            const QString path
                = prefix.isEmpty() ? node.name : prefix + QLatin1Char('.') + node.name;
            box->addItem(path, node.key);
            addVendorTypes(box, tree, node.children, path);
        }
    }

    constexpr int vendorEmailChars = 30;

} // namespace

TfrmVendor::TfrmVendor(core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmVendor"), parent)
    , context_(context)
    , db_(db)
{
    setWindowTitle(QStringLiteral("供应商"));
    setHelpContext(110);
    setSaveQuestion(QStringLiteral("要保存改变吗?"));

    tblCurrency = new store::Table(db, QStringLiteral("Currency"), this);
    tblCurrency->setObjectName(QStringLiteral("tblCurrency"));
    tblCurrency->setIndexName(QStringLiteral("CurrencyName1"));
    tblCurrency->open();
    auto *dsCurrency = new ui::DataSource(tblCurrency, this);

    tblVendor = new store::Table(db, QStringLiteral("Vendor"), this);
    tblVendor->setObjectName(QStringLiteral("tblVendor"));
    // The number and key were taken before the row began; the defaults are no change of the
    // user's, so closing the new vendor untouched asks nothing.
    tblVendor->hooks.newRecord = [this](store::Dataset &row) {
        if (pending_)
            core::fillNewParty(*db_, vendorFamily(), *pending_, row);
    };
    tblVendor->open();
    core::installWebPageEntry(tblVendor->fieldByName(QStringLiteral("WebPage")));
    tblVendor->fieldByName(QStringLiteral("ZipCode"))->hooks.setText
        = [](store::Field &f, const QString &text) { f.setAsString(text.toUpper()); };
    tblVendor->fieldByName(QStringLiteral("EMail"))->hooks.setText
        = [](store::Field &f, const QString &text) { f.setAsString(text.left(vendorEmailChars)); };
    // A vendor with payable invoices keeps its currency: they post at the vendor's currency.
    tblVendor->fieldByName(QStringLiteral("CurrencyID"))->hooks.validate
        = [this](store::Field &, const QVariant &) {
              if (tblVendor->state() == store::DatasetState::Insert)
                  return;
              const std::optional<qint64> id = keyOf("VendorID");
              if (id && vendorInvoiceCount(*db_, *id) > 0)
                  throw ui::UserError(vendorCurrencyLockedText(), cboCurrency);
          };
    dsVendor = new ui::DataSource(tblVendor, this);
    dsVendor->setObjectName(QStringLiteral("dsVendor"));
    setRecordDataset(tblVendor);

    tblVContact = new store::Table(db, QStringLiteral("VContact"), this);
    tblVContact->setObjectName(QStringLiteral("tblVContact"));
    tblVContact->setIndexName(QStringLiteral("VendorIDFullName"));
    tblVContact->setMasterSource(tblVendor, QStringLiteral("VendorID"), QStringLiteral("VendorID"));
    tblVContact->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    tblVContact->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(
                core::contactFullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                    ds.fieldByName(QStringLiteral("LastName"))->asString()));
    };
    tblVContact->open();
    dsVContact = new ui::DataSource(tblVContact, this);
    dsVContact->setObjectName(QStringLiteral("dsVContact"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto page = [&](const char *name, const char *caption) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    QWidget *tabAddress = page("tabAddress", "地址");
    QWidget *tabTerms = page("tabTerms", "条款");
    QWidget *tabContacts = page("tabContacts", "联系人");
    QWidget *tabNotes = page("tabNotes", "备注");

    const auto edit = [&](const char *name, const char *field, QWidget *parentWidget) {
        auto *box = new ui::DbEdit(dsVendor, QLatin1String(field), parentWidget);
        box->setObjectName(QLatin1String(name));
        controls_.insert(QLatin1String(field), box);
        return box;
    };
    const auto withButton = [](QWidget *box, QPushButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        return row;
    };

    // 地址
    auto *address = new QFormLayout(tabAddress);
    editVendorNo = edit("editVendorNo", "VendorNo", tabAddress);
    address->addRow(QStringLiteral("供应商编号："), editVendorNo);
    editVendorName = edit("editVendorName", "VendorName", tabAddress);
    address->addRow(QStringLiteral("供应商名称："), editVendorName);
    editAddressLine1 = edit("editAddressLine1", "AddressLine1", tabAddress);
    address->addRow(QStringLiteral("地址："), editAddressLine1);
    editAddressLine2 = edit("editAddressLine2", "AddressLine2", tabAddress);
    address->addRow(QString(), editAddressLine2);
    editCity = edit("editCity", "City", tabAddress);
    address->addRow(QString(), editCity);
    editStateProv = edit("editStateProv", "StateProv", tabAddress);
    editZipCode = edit("editZipCode", "ZipCode", tabAddress);
    editCountry = edit("editCountry", "Country", tabAddress);
    auto *place = new QHBoxLayout;
    place->addWidget(editStateProv);
    place->addWidget(editZipCode);
    place->addWidget(editCountry);
    address->addRow(QString(), place);
    editContact = edit("editContact", "Contact", tabAddress);
    address->addRow(QStringLiteral("联系人："), editContact);
    editPhone = edit("editPhone", "Phone", tabAddress);
    btnPhone = ui::lookupButton(tabAddress, QStringLiteral("btnPhone"));
    btnPhone->setVisible(false);
    address->addRow(QStringLiteral("电话："), withButton(editPhone, btnPhone));
    editFax = edit("editFax", "Fax", tabAddress);
    address->addRow(QStringLiteral("传真："), editFax);
    editEMail = edit("editEMail", "EMail", tabAddress);
    editEMail->setMaxLength(vendorEmailChars);
    btnEmail = ui::lookupButton(tabAddress, QStringLiteral("btnEmail"));
    address->addRow(QStringLiteral("电子邮件："), withButton(editEMail, btnEmail));
    editWebPage = edit("editWebPage", "WebPage", tabAddress);
    btnWebPage = ui::lookupButton(tabAddress, QStringLiteral("btnWebPage"));
    address->addRow(QStringLiteral("网址："), withButton(editWebPage, btnWebPage));
    cboVendorType = new QComboBox(tabAddress);
    cboVendorType->setObjectName(QStringLiteral("cboVendorType"));
    controls_.insert(QStringLiteral("VendorTypeID"), cboVendorType);
    btnVendorType = ui::lookupButton(tabAddress, QStringLiteral("btnVendorType"));
    address->addRow(QStringLiteral("供应商类型:"), withButton(cboVendorType, btnVendorType));
    chkSuspended = new ui::DbCheck(tabAddress);
    chkSuspended->setObjectName(QStringLiteral("chkSuspended"));
    chkSuspended->setText(QStringLiteral("暂停"));
    chkSuspended->setDataSource(dsVendor);
    chkSuspended->setDataField(QStringLiteral("Suspended"));
    address->addRow(QString(), chkSuspended);

    // 条款: the terms exist hidden; the other group holds tax number, description and currency.
    auto *terms = new QVBoxLayout(tabTerms);
    grpTerms = new QGroupBox(QStringLiteral("条款"), tabTerms);
    grpTerms->setObjectName(QStringLiteral("grpTerms"));
    auto *termsForm = new QFormLayout(grpTerms);
    editDiscPC = edit("editDiscPC", "DiscPC", grpTerms);
    termsForm->addRow(QStringLiteral("扣率 %："), editDiscPC);
    editDiscDays = edit("editDiscDays", "DiscDays", grpTerms);
    termsForm->addRow(QStringLiteral("折扣天数："), editDiscDays);
    editNetDays = edit("editNetDays", "NetDays", grpTerms);
    termsForm->addRow(QStringLiteral("剩余天数："), editNetDays);
    editDelayDays = edit("editDelayDays", "DelayDays", grpTerms);
    termsForm->addRow(QStringLiteral("默认到期支付天数："), editDelayDays);
    grpTerms->setVisible(false);
    terms->addWidget(grpTerms);
    grpOther = new QGroupBox(QStringLiteral("其他"), tabTerms);
    grpOther->setObjectName(QStringLiteral("grpOther"));
    auto *otherForm = new QFormLayout(grpOther);
    editTaxNo = edit("editTaxNo", "TaxNo", grpOther);
    otherForm->addRow(QStringLiteral("税号："), editTaxNo);
    editDefaultInvDescription
        = edit("editDefaultInvDescription", "DefaultInvDescription", grpOther);
    otherForm->addRow(QStringLiteral("默认摘要："), editDefaultInvDescription);
    cboCurrency = new ui::DbLookupCombo(grpOther);
    cboCurrency->setObjectName(QStringLiteral("cboCurrency"));
    cboCurrency->setDataSource(dsVendor);
    cboCurrency->setDataField(QStringLiteral("CurrencyID"));
    cboCurrency->setListSource(dsCurrency);
    cboCurrency->setKeyField(QStringLiteral("CurrencyID"));
    cboCurrency->setListFields(QStringLiteral("CurrencyName"));
    controls_.insert(QStringLiteral("CurrencyID"), cboCurrency);
    btnCurrency = ui::lookupButton(grpOther, QStringLiteral("btnCurrency"));
    otherForm->addRow(QStringLiteral("货币："), withButton(cboCurrency, btnCurrency));
    terms->addWidget(grpOther);
    terms->addStretch(1);

    // 联系人
    grdContacts = new ui::DbGrid(dsVContact, tabContacts);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->setReadOnly(true);
    grdContacts->setColumns(
        { ui::GridColumn(QStringLiteral("LastName"), QStringLiteral("名字"), 90),
            ui::GridColumn(QStringLiteral("FirstName"), QStringLiteral("英文名字"), 90),
            ui::GridColumn(QStringLiteral("JobTitle"), QStringLiteral("职务"), 132),
            ui::GridColumn(QStringLiteral("BusinessPhone"), QStringLiteral("电话"), 90) });
    btnNew = new QPushButton(QStringLiteral("新建(&N)"), tabContacts);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("编辑(&E)"), tabContacts);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), tabContacts);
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
    connect(grdContacts, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(grdContacts->viewport()->mapToGlobal(at)); });
    auto *contactButtons = new QVBoxLayout;
    contactButtons->addWidget(btnNew);
    contactButtons->addWidget(btnEdit);
    contactButtons->addWidget(btnDelete);
    contactButtons->addStretch(1);
    auto *contactsLayout = new QHBoxLayout(tabContacts);
    contactsLayout->addWidget(grdContacts, 1);
    contactsLayout->addLayout(contactButtons);

    // 备注
    memoNotes = new ui::DbMemo(dsVendor, QStringLiteral("Notes"), tabNotes);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    mnuWordWrap = core::addWordWrapMenu(memoNotes);
    auto *notesLayout = new QVBoxLayout(tabNotes);
    notesLayout->addWidget(memoNotes);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(pnlButtons);
    setSizeRestorePanel(pnlButtons);
    resize(460, 420);

    using W = TfrmVendor;
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &W::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &W::btnCancelClick);
    ui::connectHandler(btnNew, &QPushButton::clicked, this, &W::btnNewClick);
    ui::connectHandler(btnEdit, &QPushButton::clicked, this, &W::btnEditClick);
    ui::connectHandler(btnDelete, &QPushButton::clicked, this, &W::btnDeleteClick);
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
    ui::connectHandler(btnVendorType, &QPushButton::clicked, this, &W::btnVendorTypeClick);
    connect(cboVendorType, &QComboBox::activated, this,
        [this](int index) { ui::guarded([&] { typeChosen(index); }); });
    connect(dsVendor, &ui::DataSource::stateChanged, this, [this] { dsVendorDataChange(); });
    connect(dsVendor, &ui::DataSource::currentChanged, this, [this] {
        dsVendorDataChange();
        showType();
    });
    connect(dsVendor, &ui::DataSource::fieldChanged, this, [this](store::Field *field) {
        dsVendorDataChange();
        if (!field || field->name() == QLatin1String("VendorTypeID"))
            showType();
    });
    connect(dsVContact, &ui::DataSource::currentChanged, this, [this] { dsVContactDataChange(); });
    connect(dsVContact, &ui::DataSource::dataReset, this, [this] { dsVContactDataChange(); });
    // The currency list and the contacts are re-read as their tabs come up: another window may
    // have changed them since.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            tblCurrency->refresh();
        else if (index == 2)
            tblVContact->refresh();
    });

    fillTypes();
    dsVendorDataChange();
    dsVContactDataChange();
}

TfrmVendor::~TfrmVendor()
{
    tblVendor->hooks = {};
    tblVContact->clearMasterSource();
    disconnect(dsVendor, nullptr, this, nullptr);
    disconnect(dsVContact, nullptr, this, nullptr);
    disconnect(PageControl1, nullptr, this, nullptr);
}

std::optional<qint64> TfrmVendor::keyOf(const char *field) const
{
    const store::Field *f = tblVendor->fieldByName(QLatin1String(field));
    if (f->isNull())
        return std::nullopt;
    return f->asLargeInt();
}

QWidget *TfrmVendor::controlOf(const QString &field) const
{
    return controls_.value(field);
}

void TfrmVendor::focusControl(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        const int index = PageControl1->indexOf(w);
        if (index >= 0) {
            PageControl1->setCurrentIndex(index);
            break;
        }
    }
}

bool TfrmVendor::NewRecord()
{
    try {
        pending_ = core::AllocatePartyNo(*db_, vendorFamily());
    } catch (const store::Error &e) {
        if (e.code() != store::code::lockFailed)
            throw;
        ui::Messages::error(core::partyCounterLockedText(vendorFamily()));
        return false;
    }
    tblVendor->append();
    pending_.reset();
    dsVendorDataChange();
    showType();
    return true;
}

bool TfrmVendor::EditRecord(qint64 vendorId)
{
    const bool found = tblVendor->locate(QStringLiteral("VendorID"), { vendorId });
    dsVendorDataChange();
    showType();
    return found;
}

void TfrmVendor::SaveRecord()
{
    if (!vendorEditing(tblVendor))
        return;
    dsVendor->updateRecord();
    if (const auto refusal = checkVendor(*db_, *tblVendor)) {
        QWidget *control = controlOf(refusal->field);
        focusControl(control);
        throw ui::UserError(refusal->message, control);
    }
    try {
        tblVendor->post();
    } catch (const store::Error &e) {
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(QStringLiteral("供应商编号已经存在"), editVendorNo);
        }
        throw;
    }
    const std::optional<qint64> saved = keyOf("VendorID");
    core::ignoringErrors([&] {
        if (auto *list = dynamic_cast<core::ListWindow *>(core::findWindow(u"frmVendors"))) {
            list->refreshDataset(QStringLiteral("tblVendor"));
            list->locateRecord(QStringLiteral("tblVendor"), QStringLiteral("VendorID"), saved);
        }
    });
    db_->flush();
}

void TfrmVendor::btnOKClick()
{
    SaveRecord();
    close();
}

void TfrmVendor::btnCancelClick()
{
    discardChanges();
    close();
}

void TfrmVendor::discardChanges()
{
    if (vendorEditing(tblVendor))
        tblVendor->cancel();
}

void TfrmVendor::btnNewClick()
{
    grdContacts->setFocus();
    if (tblVendor->state() == store::DatasetState::Insert) {
        if (ui::Messages::question(
                QStringLiteral("在输入联系人之前新供应商资料必须先保存...\r现在就保存吗?"))
            != ui::Button::Yes)
            return;
        try {
            SaveRecord();
        } catch (const ui::UserError &e) {
            // The contacts tab words the clash of keys its own way.
            if (e.text() == QStringLiteral("供应商编号已经存在"))
                throw ui::UserError(QStringLiteral("供应商编号已存在"), editVendorNo);
            throw;
        }
    }
    ui::Hourglass hourglass;
    auto *contact = new TfrmVContact(db_);
    contact->PartyName = tblVendor->fieldByName(QStringLiteral("VendorName"))->asString();
    contact->PartyID = keyOf("VendorID");
    core::showPrepared(contact, [](TfrmVContact &f) { f.NewContact(); });
}

void TfrmVendor::btnEditClick()
{
    const store::Field *id = tblVContact->fieldByName(QStringLiteral("ContactID"));
    if (tblVContact->isEmpty() || id->isNull()) {
        btnNewClick();
        return;
    }
    grdContacts->setFocus();
    const qint64 contactId = id->asLargeInt();
    ui::Hourglass hourglass;
    auto *contact = new TfrmVContact(db_);
    contact->PartyName = tblVendor->fieldByName(QStringLiteral("VendorName"))->asString();
    if (!core::showPrepared(contact, [&](TfrmVContact &f) { return f.EditContact(contactId); }))
        tblVContact->refresh();
}

void TfrmVendor::btnDeleteClick()
{
    if (tblVContact->isEmpty())
        return;
    const QString name = tblVContact->fieldByName(QStringLiteral("FullName"))->asString();
    if (ui::Messages::question(
            QStringLiteral("删除 '") + name + QStringLiteral("'") + QStringLiteral("?"),
            ui::Button::Ok | ui::Button::Cancel)
        != ui::Button::Ok)
        return;
    tblVContact->deleteRecord();
    db_->flush();
}

void TfrmVendor::popPhoneClick()
{
    core::dialPhone(tblVContact->fieldByName(QStringLiteral("FullName"))->asString(),
        tblVContact->fieldByName(QStringLiteral("BusinessPhone"))->asString());
}

void TfrmVendor::popEmailClick()
{
    core::openAddress(
        core::mailAddress(tblVContact->fieldByName(QStringLiteral("EMail"))->asString()));
}

void TfrmVendor::btnEmailClick()
{
    core::openAddress(
        core::mailAddress(tblVendor->fieldByName(QStringLiteral("EMail"))->asString()));
}

void TfrmVendor::btnWebPageClick()
{
    core::openAddress(
        core::webPageAddress(tblVendor->fieldByName(QStringLiteral("WebPage"))->asString()));
}

void TfrmVendor::btnPhoneClick()
{
    core::dialPhone(tblVendor->fieldByName(QStringLiteral("VendorName"))->asString(),
        tblVendor->fieldByName(QStringLiteral("Phone"))->asString());
}

void TfrmVendor::btnCurrencyClick()
{
    core::ListAtRecord list;
    list.right = QStringLiteral("Currencies");
    list.description = QStringLiteral("货币");
    list.formName = QStringLiteral("frmCurrencies");
    list.dataset = QStringLiteral("tblCurrency");
    list.keyField = QStringLiteral("CurrencyID");
    list.partyList = false;
    core::OpenAndLocate(context_, list, keyOf("CurrencyID"));
}

void TfrmVendor::btnVendorTypeClick()
{
    core::ListAtRecord list;
    list.right = QStringLiteral("VendorType");
    list.description = QStringLiteral("供应商类型");
    list.formName = QStringLiteral("frmVendorTypesTree");
    list.dataset = QStringLiteral("tblVendorType");
    list.keyField = QStringLiteral("VendorTypeID");
    list.partyList = false;
    core::OpenAndLocate(context_, list, keyOf("VendorTypeID"));
}

void TfrmVendor::fillTypes()
{
    {
        QScopedValueRollback guard(showingType_, true);
        cboVendorType->clear();
        const core::TypeTree tree = core::TypeTree::load(*db_, vendorTypeKind());
        addVendorTypes(cboVendorType, tree, tree.topLevel(), QString());
    }
    showType();
}

void TfrmVendor::showType()
{
    if (showingType_ || !tblVendor->isOpen())
        return;
    QScopedValueRollback guard(showingType_, true);
    const std::optional<qint64> type = keyOf("VendorTypeID");
    cboVendorType->setCurrentIndex(type ? cboVendorType->findData(*type) : -1);
}

void TfrmVendor::typeChosen(int index)
{
    if (showingType_)
        return;
    if (!vendorEditing(tblVendor))
        tblVendor->edit();
    store::Field *type = tblVendor->fieldByName(QStringLiteral("VendorTypeID"));
    // No type is null; type 0 is a type like any other.
    if (index < 0)
        type->clear();
    else
        type->setAsInteger(cboVendorType->itemData(index).toLongLong());
}

void TfrmVendor::dsVendorDataChange()
{
    if (!tblVendor->isOpen())
        return;
    const bool empty = tblVendor->state() == store::DatasetState::Browse && tblVendor->isEmpty();
    const auto text = [&](const char *field) {
        return empty ? QString() : tblVendor->fieldByName(QLatin1String(field))->asString();
    };
    const QString name = text("VendorName");
    if (tblVendor->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(QStringLiteral("新供应商"));
    else if (!empty)
        setWindowTitle(name);
    btnPhone->setEnabled(!text("Phone").isEmpty());
    btnEmail->setEnabled(!text("EMail").isEmpty());
    btnWebPage->setEnabled(!text("WebPage").isEmpty());
}

void TfrmVendor::dsVContactDataChange()
{
    const bool any = tblVContact->isOpen() && !tblVContact->isEmpty();
    const auto has = [&](const char *field) {
        return any && !tblVContact->fieldByName(QLatin1String(field))->asString().isEmpty();
    };
    popPhone->setEnabled(has("BusinessPhone"));
    popEmail->setEnabled(has("EMail"));
}

std::optional<qint64> TfrmVendor::currentPartyId() const
{
    if (tblVendor->state() == store::DatasetState::Insert)
        return std::nullopt;
    return keyOf("VendorID");
}

void TfrmVendor::locateContact(qint64 contactId)
{
    tblVContact->refresh();
    tblVContact->locate(QStringLiteral("ContactID"), { contactId });
}

bool TfrmVendor::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && target == cboVendorType) {
        typeChosen(-1);
        showType();
        return true;
    }
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && target == grdContacts) {
        btnEditClick();
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

bool TfrmVendor::entersMoveFocus(const QWidget *target) const
{
    if (target == grdContacts)
        return false;
    return ui::EditForm::entersMoveFocus(target);
}

void TfrmVendor::FormShow()
{
    PageControl1->setCurrentIndex(0);
    editVendorNo->setFocus();
}

void TfrmVendor::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

TfrmVendor *showNewVendor(core::ModuleContext &context)
{
    return core::showPrepared(new TfrmVendor(context, context.company()),
        [](TfrmVendor &editor) { return editor.NewRecord(); });
}

TfrmVendor *showVendor(core::ModuleContext &context, qint64 vendorId)
{
    return core::showPrepared(new TfrmVendor(context, context.company()),
        [&](TfrmVendor &editor) { return editor.EditRecord(vendorId); });
}

} // namespace payables
