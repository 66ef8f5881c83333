#include "sales/CustomerEditor.h"

#include "core/ListWindow.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/TypeTree.h"
#include "core/WebPage.h"
#include "core/WindowCommands.h"
#include "sales/CContactForm.h"
#include "sales/Customer.h"
#include "sales/CustomerTypes.h"
#include "sales/PartyWindows.h"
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

namespace sales {

namespace {

    bool customerEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    void addCustomerTypes(QComboBox *box, const core::TypeTree &tree, const std::vector<int> &nodes,
        const QString &prefix)
    {
        for (int n : nodes) {
            const core::TypeTree::Node &node = tree.nodes()[n];
            const QString path
                = prefix.isEmpty() ? node.name : prefix + QLatin1Char('.') + node.name;
            box->addItem(path, node.key);
            addCustomerTypes(box, tree, node.children, path);
        }
    }

    store::Table *customerLookupTable(
        const store::DatabasePtr &db, const char *table, const char *index, QObject *parent)
    {
        auto *t = new store::Table(db, QLatin1String(table), parent);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setIndexName(QLatin1String(index));
        return t;
    }

    // Typed text stored in upper case.
    void upperCaseEntry_(store::Field *field)
    {
        field->hooks.setText
            = [](store::Field &f, const QString &text) { f.setAsString(text.toUpper()); };
    }

    constexpr int emailChars = 30;

} // namespace

TfrmCustomer::TfrmCustomer(
    core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : TfrmCustomer(customerWindows(), context, db, parent)
{ }

TfrmCustomer::TfrmCustomer(const PartyWindows &family, core::ModuleContext &context,
    const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(family.editorName, parent)
    , family_(family)
    , context_(context)
    , db_(db)
{
    setWindowTitle(family.caption);
    setHelpContext(210);
    setSaveQuestion(QStringLiteral("要保存改变吗?"));

    tblCurrency = customerLookupTable(db, "Currency", "CurrencyName1", this);
    tblCurrency->open();
    auto *dsCurrency = new ui::DataSource(tblCurrency, this);
    tblSalesman = customerLookupTable(db, "Salesman", "FullName", this);
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(
                core::TdmLookUps::fullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                    ds.fieldByName(QStringLiteral("LastName"))->asString()));
    };
    if (!family.salesmanOnFirstShow)
        tblSalesman->open();
    auto *dsSalesman = new ui::DataSource(tblSalesman, this);
    tblTax = customerLookupTable(db, "Tax", "TaxName1", this);
    tblTax->open();
    auto *dsTax = new ui::DataSource(tblTax, this);

    tblCustomer = new store::Table(db, family.table, this);
    tblCustomer->setObjectName(family.tableName());
    // The number and key were taken before the row began; the defaults are no change of the
    // user's, so closing the new customer untouched asks nothing.
    tblCustomer->hooks.newRecord = [this](store::Dataset &row) {
        if (pending_)
            core::fillNewParty(*db_, *family_.numbering, *pending_, row);
    };
    tblCustomer->open();
    core::installWebPageEntry(tblCustomer->fieldByName(QStringLiteral("WebPage")));
    upperCaseEntry_(tblCustomer->fieldByName(QStringLiteral("ZipCode")));
    upperCaseEntry_(tblCustomer->fieldByName(QStringLiteral("ShipToZipCode")));
    tblCustomer->fieldByName(QStringLiteral("EMail"))->hooks.setText
        = [](store::Field &f, const QString &text) { f.setAsString(text.left(emailChars)); };
    // A customer with documents keeps its currency: they post at the customer's currency.
    tblCustomer->fieldByName(QStringLiteral("CurrencyID"))->hooks.validate
        = [this](store::Field &, const QVariant &) {
              if (tblCustomer->state() == store::DatasetState::Insert)
                  return;
              const store::Field *id = tblCustomer->fieldByName(family_.keyField);
              if (!id->isNull() && family_.documentCount(*db_, id->asLargeInt()) > 0)
                  throw ui::UserError(currencyLockedText(), cboCurrency);
          };
    dsCustomer = new ui::DataSource(tblCustomer, this);
    dsCustomer->setObjectName(QStringLiteral("ds") + family.table);
    setRecordDataset(tblCustomer);

    tblCContact = new store::Table(db, family.contactTable, this);
    tblCContact->setObjectName(QStringLiteral("tbl") + family.contactTable);
    tblCContact->setIndexName(family.contactIndex);
    tblCContact->setMasterSource(tblCustomer, family.keyField, family.keyField);
    tblCContact->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    tblCContact->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(
                core::contactFullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                    ds.fieldByName(QStringLiteral("LastName"))->asString()));
    };
    tblCContact->open();
    dsCContact = new ui::DataSource(tblCContact, this);
    dsCContact->setObjectName(QStringLiteral("ds") + family.contactTable);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto page = [&](const char *name, const char *caption) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    QWidget *tabAddress = page("tabAddress", "地址");
    QWidget *tabShipping = page("tabShipping", "送货");
    QWidget *tabTerms = page("tabTerms", "条款");
    QWidget *tabSales = page("tabSales", "销售");
    QWidget *tabContacts = page("tabContacts", "联系人");
    QWidget *tabNotes = page("tabNotes", "备注");

    const auto edit = [&](const QString &name, const QString &field, QWidget *parentWidget) {
        auto *box = new ui::DbEdit(dsCustomer, field, parentWidget);
        box->setObjectName(name);
        controls_.insert(field, box);
        return box;
    };
    const auto check
        = [&](const char *name, const char *field, const char *caption, QWidget *parentWidget) {
              auto *box = new ui::DbCheck(parentWidget);
              box->setObjectName(QLatin1String(name));
              box->setText(QString::fromUtf8(caption));
              box->setDataSource(dsCustomer);
              box->setDataField(QLatin1String(field));
              return box;
          };
    const auto lookup = [&](const char *name, const char *field, ui::DataSource *list,
                            const char *key, const char *shown, QWidget *parentWidget) {
        auto *box = new ui::DbLookupCombo(parentWidget);
        box->setObjectName(QLatin1String(name));
        box->setDataSource(dsCustomer);
        box->setDataField(QLatin1String(field));
        box->setListSource(list);
        box->setKeyField(QLatin1String(key));
        box->setListFields(QLatin1String(shown));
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
    editCustomerNo
        = edit(QStringLiteral("edit") + family.numberField, family.numberField, tabAddress);
    address->addRow(QStringLiteral("客户编号"), editCustomerNo);
    editCustomerName
        = edit(QStringLiteral("edit") + family.nameField, family.nameField, tabAddress);
    address->addRow(QStringLiteral("名称:"), editCustomerName);
    editAddressLine1 = edit("editAddressLine1", "AddressLine1", tabAddress);
    address->addRow(QStringLiteral("地址:"), editAddressLine1);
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
    address->addRow(QStringLiteral("联系人:"), editContact);
    editPhone = edit("editPhone", "Phone", tabAddress);
    btnPhone = ui::lookupButton(tabAddress, QStringLiteral("btnPhone"));
    btnPhone->setVisible(false);
    address->addRow(QStringLiteral("电话:"), withButton(editPhone, btnPhone));
    editFax = edit("editFax", "Fax", tabAddress);
    address->addRow(QStringLiteral("传真:"), editFax);
    editEMail = edit("editEMail", "EMail", tabAddress);
    editEMail->setMaxLength(emailChars);
    btnEmail = ui::lookupButton(tabAddress, QStringLiteral("btnEmail"));
    address->addRow(QStringLiteral("E-Mail:"), withButton(editEMail, btnEmail));
    editWebPage = edit("editWebPage", "WebPage", tabAddress);
    btnWebPage = ui::lookupButton(tabAddress, QStringLiteral("btnWebPage"));
    address->addRow(QStringLiteral("网址:"), withButton(editWebPage, btnWebPage));
    chkSuspended = check("chkSuspended", "Suspended", "暂停", tabAddress);
    address->addRow(QString(), chkSuspended);

    // 送货
    auto *shipBox = new QGroupBox(QStringLiteral("送货地址"), tabShipping);
    shipBox->setObjectName(QStringLiteral("grpShipTo"));
    auto *ship = new QFormLayout(shipBox);
    editShipToName = edit("editShipToName", "ShipToName", shipBox);
    ship->addRow(QStringLiteral("名称:"), editShipToName);
    editShipToAddressLine1 = edit("editShipToAddressLine1", "ShipToAddressLine1", shipBox);
    ship->addRow(QStringLiteral("地址:"), editShipToAddressLine1);
    editShipToAddressLine2 = edit("editShipToAddressLine2", "ShipToAddressLine2", shipBox);
    ship->addRow(QString(), editShipToAddressLine2);
    editShipToCity = edit("editShipToCity", "ShipToCity", shipBox);
    ship->addRow(QString(), editShipToCity);
    editShipToStateProv = edit("editShipToStateProv", "ShipToStateProv", shipBox);
    editShipToZipCode = edit("editShipToZipCode", "ShipToZipCode", shipBox);
    editShipToCountry = edit("editShipToCountry", "ShipToCountry", shipBox);
    auto *shipPlace = new QHBoxLayout;
    shipPlace->addWidget(editShipToStateProv);
    shipPlace->addWidget(editShipToZipCode);
    shipPlace->addWidget(editShipToCountry);
    ship->addRow(QString(), shipPlace);
    auto *shipLayout = new QVBoxLayout(tabShipping);
    shipLayout->addWidget(shipBox);
    shipLayout->addStretch(1);

    // 条款: the terms and tax groups and the backorder box stay hidden; their fields keep what
    // the defaults, the sample company or an import put there.
    auto *terms = new QFormLayout(tabTerms);
    cboCurrency
        = lookup("cboCurrency", "CurrencyID", dsCurrency, "CurrencyID", "CurrencyName", tabTerms);
    btnCurrency = ui::lookupButton(tabTerms, QStringLiteral("btnCurrency"));
    terms->addRow(QStringLiteral("货币:"), withButton(cboCurrency, btnCurrency));
    memoCustomerMessage = new ui::DbMemo(dsCustomer, family.messageField, tabTerms);
    memoCustomerMessage->setObjectName(QStringLiteral("memo") + family.messageField);
    terms->addRow(QStringLiteral("信息:"), memoCustomerMessage);
    chkPrintStatement = check("chkPrintStatement", "PrintStatement", "打印报表:", tabTerms);
    terms->addRow(QString(), chkPrintStatement);
    grpTerms = new QGroupBox(QStringLiteral("Terms"), tabTerms);
    grpTerms->setObjectName(QStringLiteral("grpTerms"));
    auto *termsForm = new QFormLayout(grpTerms);
    editDiscPC = edit("editDiscPC", "DiscPC", grpTerms);
    termsForm->addRow(QStringLiteral("Discount %"), editDiscPC);
    editDiscDays = edit("editDiscDays", "DiscDays", grpTerms);
    termsForm->addRow(QStringLiteral("Discount days"), editDiscDays);
    editNetDays = edit("editNetDays", "NetDays", grpTerms);
    termsForm->addRow(QStringLiteral("Net days"), editNetDays);
    editCreditLimit = edit("editCreditLimit", "CreditLimit", grpTerms);
    termsForm->addRow(QStringLiteral("Credit limit"), editCreditLimit);
    chkCOD = check("chkCOD", "COD", "C.O.D.", grpTerms);
    termsForm->addRow(QString(), chkCOD);
    grpTerms->setVisible(false);
    terms->addRow(grpTerms);
    grpTax = new QGroupBox(QStringLiteral("税"), tabTerms);
    grpTax->setObjectName(QStringLiteral("grpTax"));
    auto *taxForm = new QFormLayout(grpTax);
    cboTax1 = lookup("cboTax1", "Tax1ID", dsTax, "TaxID", "TaxName", grpTax);
    btnTax1 = ui::lookupButton(grpTax, QStringLiteral("btnTax1"));
    editTax1ExemptionNo = edit("editTax1ExemptionNo", "Tax1ExemptionNo", grpTax);
    taxForm->addRow(QStringLiteral("Tax 1"), withButton(cboTax1, btnTax1));
    taxForm->addRow(QString(), editTax1ExemptionNo);
    cboTax2 = lookup("cboTax2", "Tax2ID", dsTax, "TaxID", "TaxName", grpTax);
    btnTax2 = ui::lookupButton(grpTax, QStringLiteral("btnTax2"));
    editTax2ExemptionNo = edit("editTax2ExemptionNo", "Tax2ExemptionNo", grpTax);
    taxForm->addRow(QStringLiteral("Tax 2"), withButton(cboTax2, btnTax2));
    taxForm->addRow(QString(), editTax2ExemptionNo);
    editTaxNo = edit("editTaxNo", "TaxNo", grpTax);
    taxForm->addRow(QStringLiteral("税号/营业号:"), editTaxNo);
    grpTax->setVisible(false);
    terms->addRow(grpTax);
    chkAllowBackorders
        = check("chkAllowBackorders", "AllowBackorders", "Allow backorders", tabTerms);
    chkAllowBackorders->setVisible(false);

    // 销售
    auto *salesForm = new QFormLayout(tabSales);
    cboSalesman
        = lookup("cboSalesman", "SalesmanID", dsSalesman, "SalesmanID", "FullName", tabSales);
    btnSalesman = ui::lookupButton(tabSales, QStringLiteral("btnSalesman"));
    salesForm->addRow(QStringLiteral("业务员:"), withButton(cboSalesman, btnSalesman));
    QWidget *typeTab = family.typeOnAddressTab ? tabAddress : tabSales;
    cboCustomerType = new QComboBox(typeTab);
    cboCustomerType->setObjectName(QStringLiteral("cbo") + family.typeKeyStem());
    controls_.insert(family.typeField, cboCustomerType);
    btnCustomerType = ui::lookupButton(typeTab, QStringLiteral("btn") + family.typeKeyStem());
    if (family.typeOnAddressTab)
        address->addRow(family.typeLabel, withButton(cboCustomerType, btnCustomerType));
    else
        salesForm->addRow(family.typeLabel, withButton(cboCustomerType, btnCustomerType));
    if (family.salesmanOnFirstShow) {
        connect(PageControl1, &QTabWidget::currentChanged, this, [this, tabSales](int index) {
            if (PageControl1->widget(index) == tabSales && !tblSalesman->isOpen())
                tblSalesman->open();
        });
    }

    // 联系人
    grdContacts = new ui::DbGrid(dsCContact, tabContacts);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->setReadOnly(true);
    grdContacts->setColumns(
        { ui::GridColumn(QStringLiteral("LastName"), family.contactLastNameCaption, 90),
            ui::GridColumn(QStringLiteral("FirstName"), QStringLiteral("英文名字"), 90),
            ui::GridColumn(QStringLiteral("JobTitle"), QStringLiteral("职务"), 132),
            ui::GridColumn(QStringLiteral("BusinessPhone"), QStringLiteral("联系电话"), 90) });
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
    memoNotes = new ui::DbMemo(dsCustomer, QStringLiteral("Notes"), tabNotes);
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
    resize(480, 440);

    using W = TfrmCustomer;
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
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &W::btnSalesmanClick);
    ui::connectHandler(btnCustomerType, &QPushButton::clicked, this, &W::btnCustomerTypeClick);
    ui::connectHandler(btnTax1, &QPushButton::clicked, this, &W::btnTax1Click);
    ui::connectHandler(btnTax2, &QPushButton::clicked, this, &W::btnTax2Click);
    connect(cboCustomerType, &QComboBox::activated, this,
        [this](int index) { ui::guarded([&] { typeChosen(index); }); });
    connect(dsCustomer, &ui::DataSource::stateChanged, this, [this] { dsCustomerDataChange(); });
    connect(dsCustomer, &ui::DataSource::currentChanged, this, [this] {
        dsCustomerDataChange();
        showType();
    });
    connect(dsCustomer, &ui::DataSource::fieldChanged, this, [this](store::Field *field) {
        dsCustomerDataChange();
        if (!field || field->name() == family_.typeField)
            showType();
    });
    connect(dsCContact, &ui::DataSource::currentChanged, this, [this] { dsCContactDataChange(); });
    connect(dsCContact, &ui::DataSource::dataReset, this, [this] { dsCContactDataChange(); });

    fillTypes();
    dsCustomerDataChange();
    dsCContactDataChange();
}

TfrmCustomer::~TfrmCustomer()
{
    tblCustomer->hooks = {};
    tblCContact->clearMasterSource();
    disconnect(dsCustomer, nullptr, this, nullptr);
    disconnect(dsCContact, nullptr, this, nullptr);
}

std::optional<qint64> TfrmCustomer::keyOf(const QString &field) const
{
    const store::Field *f = tblCustomer->fieldByName(field);
    if (f->isNull())
        return std::nullopt;
    return f->asLargeInt();
}

QWidget *TfrmCustomer::controlOf(const QString &field) const
{
    return controls_.value(field);
}

void TfrmCustomer::focusControl(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        const int index = PageControl1->indexOf(w);
        if (index >= 0) {
            PageControl1->setCurrentIndex(index);
            break;
        }
    }
}

bool TfrmCustomer::NewRecord()
{
    try {
        pending_ = core::AllocatePartyNo(*db_, *family_.numbering);
    } catch (const store::Error &e) {
        if (e.code() != store::code::lockFailed)
            throw;
        ui::Messages::error(core::partyCounterLockedText(*family_.numbering));
        return false;
    }
    tblCustomer->append();
    pending_.reset();
    dsCustomerDataChange();
    showType();
    return true;
}

bool TfrmCustomer::EditRecord(qint64 customerId)
{
    const bool found = tblCustomer->locate(family_.keyField, { customerId });
    dsCustomerDataChange();
    showType();
    return found;
}

void TfrmCustomer::SaveRecord()
{
    if (!customerEditing(tblCustomer))
        return;
    dsCustomer->updateRecord();
    if (const auto refusal = checkParty(*db_, family_, *tblCustomer)) {
        QWidget *control = controlOf(refusal->field);
        focusControl(control);
        throw ui::UserError(refusal->message, control);
    }
    try {
        tblCustomer->post();
    } catch (const store::Error &e) {
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(family_.numberExists, editCustomerNo);
        }
        throw;
    }
    const std::optional<qint64> saved = keyOf(family_.keyField);
    core::ignoringErrors([&] {
        if (auto *list = dynamic_cast<core::ListWindow *>(core::findWindow(family_.listName))) {
            list->refreshDataset(family_.tableName());
            list->locateRecord(family_.tableName(), family_.keyField, saved);
        }
    });
    db_->flush();
}

void TfrmCustomer::btnOKClick()
{
    SaveRecord();
    close();
}

void TfrmCustomer::btnCancelClick()
{
    discardChanges();
    close();
}

void TfrmCustomer::discardChanges()
{
    if (customerEditing(tblCustomer))
        tblCustomer->cancel();
}

void TfrmCustomer::btnNewClick()
{
    grdContacts->setFocus();
    if (tblCustomer->state() == store::DatasetState::Insert) {
        if (ui::Messages::question(
                QStringLiteral("输入联系人之前必须先保存新客户资料...\r现在就保存吗?"))
            != ui::Button::Yes)
            return;
        SaveRecord();
    }
    ui::Hourglass hourglass;
    core::ContactForm *contact = family_.makeContactForm(db_);
    contact->PartyName = tblCustomer->fieldByName(family_.nameField)->asString();
    contact->PartyID = keyOf(family_.keyField);
    core::showPrepared(contact, [](core::ContactForm &f) { f.NewContact(); });
}

void TfrmCustomer::btnEditClick()
{
    const store::Field *id = tblCContact->fieldByName(QStringLiteral("ContactID"));
    if (tblCContact->isEmpty() || id->isNull()) {
        btnNewClick();
        return;
    }
    grdContacts->setFocus();
    const qint64 contactId = id->asLargeInt();
    ui::Hourglass hourglass;
    core::ContactForm *contact = family_.makeContactForm(db_);
    contact->PartyName = tblCustomer->fieldByName(family_.nameField)->asString();
    if (!core::showPrepared(
            contact, [&](core::ContactForm &f) { return f.EditContact(contactId); }))
        tblCContact->refresh();
}

void TfrmCustomer::btnDeleteClick()
{
    if (tblCContact->isEmpty())
        return;
    const QString name = tblCContact->fieldByName(QStringLiteral("FullName"))->asString();
    if (ui::Messages::question(
            QStringLiteral("删除 '") + name + QStringLiteral("'") + family_.contactDeleteMark,
            ui::Button::Ok | ui::Button::Cancel)
        != ui::Button::Ok)
        return;
    tblCContact->deleteRecord();
    db_->flush();
}

void TfrmCustomer::popPhoneClick()
{
    core::dialPhone(tblCContact->fieldByName(QStringLiteral("FullName"))->asString(),
        tblCContact->fieldByName(QStringLiteral("BusinessPhone"))->asString());
}

void TfrmCustomer::popEmailClick()
{
    core::openAddress(
        core::mailAddress(tblCContact->fieldByName(QStringLiteral("EMail"))->asString()));
}

void TfrmCustomer::btnEmailClick()
{
    core::openAddress(
        core::mailAddress(tblCustomer->fieldByName(QStringLiteral("EMail"))->asString()));
}

void TfrmCustomer::btnWebPageClick()
{
    core::openAddress(
        core::webPageAddress(tblCustomer->fieldByName(QStringLiteral("WebPage"))->asString()));
}

void TfrmCustomer::btnPhoneClick()
{
    core::dialPhone(tblCustomer->fieldByName(family_.nameField)->asString(),
        tblCustomer->fieldByName(QStringLiteral("Phone"))->asString());
}

void TfrmCustomer::openList(const QString &right, const QString &description,
    const QString &formName, const QString &dataset, const QString &keyField, const QString &field)
{
    core::ListAtRecord list;
    list.right = right;
    list.description = description;
    list.formName = formName;
    list.dataset = dataset;
    list.keyField = keyField;
    list.partyList = false;
    core::OpenAndLocate(context_, list, keyOf(field));
}

void TfrmCustomer::btnCurrencyClick()
{
    openList("Currencies", "货币", "frmCurrencies", "tblCurrency", "CurrencyID", "CurrencyID");
}

void TfrmCustomer::btnSalesmanClick()
{
    openList(QStringLiteral("Salesmen"), family_.salesmanDescription, QStringLiteral("frmSalesmen"),
        QStringLiteral("tblSalesman"), QStringLiteral("SalesmanID"), QStringLiteral("SalesmanID"));
}

void TfrmCustomer::btnCustomerTypeClick()
{
    openList(family_.typeRight, family_.typeDescription, family_.typeTreeForm,
        QStringLiteral("tbl") + family_.typeTable, family_.typeField, family_.typeField);
}

void TfrmCustomer::btnTax1Click()
{
    openList("Taxes", "税", "frmTaxes", "tblTax", "TaxID", "Tax1ID");
}

void TfrmCustomer::btnTax2Click()
{
    openList("Taxes", "税", "frmTaxes", "tblTax", "TaxID", "Tax2ID");
}

void TfrmCustomer::fillTypes()
{
    {
        QScopedValueRollback guard(showingType_, true);
        cboCustomerType->clear();
        const core::TypeTree tree = core::TypeTree::load(*db_, *family_.types);
        addCustomerTypes(cboCustomerType, tree, tree.topLevel(), QString());
    }
    showType();
}

void TfrmCustomer::showType()
{
    if (showingType_ || !tblCustomer->isOpen())
        return;
    QScopedValueRollback guard(showingType_, true);
    const std::optional<qint64> type = keyOf(family_.typeField);
    cboCustomerType->setCurrentIndex(type ? cboCustomerType->findData(*type) : -1);
}

void TfrmCustomer::typeChosen(int index)
{
    if (showingType_)
        return;
    if (!customerEditing(tblCustomer))
        tblCustomer->edit();
    store::Field *type = tblCustomer->fieldByName(family_.typeField);
    if (index < 0)
        type->clear();
    else
        type->setAsInteger(cboCustomerType->itemData(index).toLongLong());
}

void TfrmCustomer::dsCustomerDataChange()
{
    if (!tblCustomer->isOpen())
        return;
    const bool empty
        = tblCustomer->state() == store::DatasetState::Browse && tblCustomer->isEmpty();
    const auto text = [&](const char *field) {
        return empty ? QString() : tblCustomer->fieldByName(QLatin1String(field))->asString();
    };
    const QString name
        = empty ? QString() : tblCustomer->fieldByName(family_.nameField)->asString();
    if (tblCustomer->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(family_.newCaption);
    else if (!empty)
        setWindowTitle(name);
    btnPhone->setEnabled(!text("Phone").isEmpty());
    btnEmail->setEnabled(!text("EMail").isEmpty());
    btnWebPage->setEnabled(!text("WebPage").isEmpty());
}

void TfrmCustomer::dsCContactDataChange()
{
    const bool any = tblCContact->isOpen() && !tblCContact->isEmpty();
    const auto has = [&](const char *field) {
        return any && !tblCContact->fieldByName(QLatin1String(field))->asString().isEmpty();
    };
    popPhone->setEnabled(has("BusinessPhone"));
    popEmail->setEnabled(has("EMail"));
}

std::optional<qint64> TfrmCustomer::currentPartyId() const
{
    if (tblCustomer->state() == store::DatasetState::Insert)
        return std::nullopt;
    return keyOf(family_.keyField);
}

void TfrmCustomer::locateContact(qint64 contactId)
{
    tblCContact->refresh();
    tblCContact->locate(QStringLiteral("ContactID"), { contactId });
}

bool TfrmCustomer::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && target == cboCustomerType) {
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

bool TfrmCustomer::entersMoveFocus(const QWidget *target) const
{
    if (target == grdContacts)
        return false;
    return ui::EditForm::entersMoveFocus(target);
}

void TfrmCustomer::FormShow()
{
    PageControl1->setCurrentIndex(0);
    editCustomerNo->setFocus();
}

void TfrmCustomer::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

TfrmCustomer *showNewCustomer(core::ModuleContext &context)
{
    return core::showPrepared(new TfrmCustomer(context, context.company()),
        [](TfrmCustomer &editor) { return editor.NewRecord(); });
}

TfrmCustomer *showCustomer(core::ModuleContext &context, qint64 customerId)
{
    return core::showPrepared(new TfrmCustomer(context, context.company()),
        [&](TfrmCustomer &editor) { return editor.EditRecord(customerId); });
}

} // namespace sales
