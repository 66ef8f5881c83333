/*
 * Builds the window in which one customer, or one party of a family sharing the customer's
 * windows, is edited. A PartyWindows record supplies the tables, fields and words; it is first
 * turned into the frame's own description for the base class, which is therefore constructed
 * before the body lays out six tabs of bound controls. Two lookup tables, salesmen and taxes, feed
 * the combo boxes through data sources owned by the window. The buttons beside those boxes open
 * the matching list and name the customer field concerned. The free functions at the end make an
 * editor on the context's company database and prepare it through the frame, either on a new
 * record or on a stored one.
 */
#include "sales/CustomerEditor.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "sales/Customer.h"
#include "sales/PartyWindows.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sales {

namespace {

    // The frame's description of a family sharing the customer's windows.
    core::PartyEditorFamily customerEditorFamily(const PartyWindows &w)
    {
        core::PartyEditorFamily f;
        f.formName = w.editorName;
        f.caption = w.caption;
        f.newCaption = w.newCaption;
        f.helpContext = 210;
        f.table = w.table;
        f.keyField = w.keyField;
        f.numberField = w.numberField;
        f.nameField = w.nameField;
        f.typeField = w.typeField;
        f.numbering = w.numbering;
        f.types = w.types;
        f.typeList.right = w.typeRight;
        f.typeList.description = w.typeDescription;
        f.typeList.formName = w.typeTreeForm;
        // The dataset is named by its object name, "tbl" in front of the table name: a type table
        // "CusType" gives "tblCusType". Lookup tables made below follow the same pattern.
        f.typeList.dataset = QStringLiteral("tbl") + w.typeTable;
        f.typeList.keyField = w.typeField;
        f.typeList.partyList = false;
        f.documentCount = w.documentCount;
        f.currencyLockedText = currencyLockedText();
        f.numberExistsText = w.numberExists;
        f.listName = w.listName;
        f.contactTable = w.contactTable;
        f.contactIndex = w.contactIndex;
        f.contactLastNameCaption = w.contactLastNameCaption;
        f.contactPhoneCaption = QStringLiteral("联系电话");
        f.contactSaveQuestion
            = QStringLiteral("输入联系人之前必须先保存新客户资料...\r现在就保存吗?");
        f.contactDeleteMark = w.contactDeleteMark;
        f.makeContactForm = w.makeContactForm;
        return f;
    }

    // Returns the table still closed, so that the caller can add calculated fields and hooks first
    // or put off the opening. The object name matters beyond this window: "Tax" becomes "tblTax",
    // the dataset name the tax buttons pass on when they open the tax list.
    store::Table *customerLookupTable(
        const store::DatabasePtr &db, const char *table, const char *index, QObject *parent)
    {
        auto *t = new store::Table(db, QLatin1String(table), parent);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setIndexName(QLatin1String(index));
        return t;
    }

} // namespace

// The window keeps a reference to the record and no copy, so what customerWindows() returns has to
// outlive every editor made this way.
TfrmCustomer::TfrmCustomer(
    core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : TfrmCustomer(customerWindows(), context, db, parent)
{ }

// The base is constructed first, which is why party(), contacts() and their sources can already be
// asked in the initializer list. These four members are further names for the frame's objects,
// kept under the customer's own names. `family_` is the last member set; the body reads the
// parameter instead, which is the same record.
TfrmCustomer::TfrmCustomer(const PartyWindows &family, core::ModuleContext &context,
    const store::DatabasePtr &db, QWidget *parent)
    : core::PartyEditor(customerEditorFamily(family), context, db, parent)
    , tblCustomer(party())
    , dsCustomer(partySource())
    , tblCContact(contacts())
    , dsCContact(contactSource())
    , family_(family)
{
    tblSalesman = customerLookupTable(db, "Salesman", "FullName", this);
    // Salesman rows are shown by full name, which is computed and not stored as a text of its own.
    // The field is added while the table is closed and before the data source and combo that
    // display it are made.
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    // The hook works only on the row it is given and captures nothing, so it stays valid whatever
    // happens to the constructor's locals.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(
                core::TdmLookUps::fullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                    ds.fieldByName(QStringLiteral("LastName"))->asString()));
    };
    // A family with salesmanOnFirstShow leaves this table closed; the page handler connected
    // further down opens it. The data source is made in both cases, so the combo can be bound to a
    // table that is not open yet.
    if (!family.salesmanOnFirstShow)
        tblSalesman->open();
    auto *dsSalesman = new ui::DataSource(tblSalesman, this);
    tblTax = customerLookupTable(db, "Tax", "TaxName1", this);
    tblTax->open();
    auto *dsTax = new ui::DataSource(tblTax, this);
    // The rule is set on the customer table's field, not on the edit box, which does not exist
    // until the shipping page is filled.
    upperCaseEntry(tblCustomer->fieldByName(QStringLiteral("ShipToZipCode")));

    QWidget *tabAddress = addPage("tabAddress", "地址");
    QWidget *tabShipping = addPage("tabShipping", "送货");
    QWidget *tabTerms = addPage("tabTerms", "条款");
    QWidget *tabSales = addPage("tabSales", "销售");
    QWidget *tabContacts = addPage("tabContacts", "联系人");
    QWidget *tabNotes = addPage("tabNotes", "备注");

    // 地址
    auto *address = new QFormLayout(tabAddress);
    // The captions are matched by position, so their order must stay as it is. The rows belong to
    // the frame, and the number and name boxes are fetched from it only after this call.
    makeAddressRows(address, tabAddress,
        { QStringLiteral("客户编号"), QStringLiteral("名称:"), QStringLiteral("地址:"),
            QStringLiteral("联系人:"), QStringLiteral("电话:"), QStringLiteral("传真:"),
            QStringLiteral("E-Mail:"), QStringLiteral("网址:") });
    editCustomerNo = numberBox();
    editCustomerName = nameBox();
    chkSuspended = addCheck("chkSuspended", "Suspended", "暂停", tabAddress);
    address->addRow(QString(), chkSuspended);

    // 送货
    auto *shipBox = new QGroupBox(QStringLiteral("送货地址"), tabShipping);
    shipBox->setObjectName(QStringLiteral("grpShipTo"));
    auto *ship = new QFormLayout(shipBox);
    editShipToName = addEdit("editShipToName", "ShipToName", shipBox);
    ship->addRow(QStringLiteral("名称:"), editShipToName);
    editShipToAddressLine1 = addEdit("editShipToAddressLine1", "ShipToAddressLine1", shipBox);
    ship->addRow(QStringLiteral("地址:"), editShipToAddressLine1);
    editShipToAddressLine2 = addEdit("editShipToAddressLine2", "ShipToAddressLine2", shipBox);
    ship->addRow(QString(), editShipToAddressLine2);
    editShipToCity = addEdit("editShipToCity", "ShipToCity", shipBox);
    ship->addRow(QString(), editShipToCity);
    editShipToStateProv = addEdit("editShipToStateProv", "ShipToStateProv", shipBox);
    editShipToZipCode = addEdit("editShipToZipCode", "ShipToZipCode", shipBox);
    editShipToCountry = addEdit("editShipToCountry", "ShipToCountry", shipBox);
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
    terms->addRow(QStringLiteral("货币:"), makeCurrencyRow(tabTerms));
    // Both the bound field and the object name come from the family: a messageField
    // "CustomerMessage" would give "memoCustomerMessage". Code that looks the memo up by name has
    // to build the name in the same way.
    memoCustomerMessage = new ui::DbMemo(dsCustomer, family.messageField, tabTerms);
    memoCustomerMessage->setObjectName(QStringLiteral("memo") + family.messageField);
    terms->addRow(QStringLiteral("信息:"), memoCustomerMessage);
    chkPrintStatement = addCheck("chkPrintStatement", "PrintStatement", "打印报表:", tabTerms);
    terms->addRow(QString(), chkPrintStatement);
    grpTerms = new QGroupBox(QStringLiteral("Terms"), tabTerms);
    grpTerms->setObjectName(QStringLiteral("grpTerms"));
    auto *termsForm = new QFormLayout(grpTerms);
    editDiscPC = addEdit("editDiscPC", "DiscPC", grpTerms);
    termsForm->addRow(QStringLiteral("Discount %"), editDiscPC);
    editDiscDays = addEdit("editDiscDays", "DiscDays", grpTerms);
    termsForm->addRow(QStringLiteral("Discount days"), editDiscDays);
    editNetDays = addEdit("editNetDays", "NetDays", grpTerms);
    termsForm->addRow(QStringLiteral("Net days"), editNetDays);
    editCreditLimit = addEdit("editCreditLimit", "CreditLimit", grpTerms);
    termsForm->addRow(QStringLiteral("Credit limit"), editCreditLimit);
    chkCOD = addCheck("chkCOD", "COD", "C.O.D.", grpTerms);
    termsForm->addRow(QString(), chkCOD);
    // The group is hidden only as a whole, after its controls are made and bound, so the public
    // pointers to them remain usable.
    grpTerms->setVisible(false);
    terms->addRow(grpTerms);
    grpTax = new QGroupBox(QStringLiteral("税"), tabTerms);
    grpTax->setObjectName(QStringLiteral("grpTax"));
    auto *taxForm = new QFormLayout(grpTax);
    // Both tax boxes draw on the one tax table through dsTax. They differ in the customer field
    // they write, Tax1ID here and Tax2ID below, while the key taken from the list is TaxID for
    // both.
    cboTax1 = addLookup("cboTax1", "Tax1ID", dsTax, "TaxID", "TaxName", grpTax);
    btnTax1 = ui::lookupButton(grpTax, QStringLiteral("btnTax1"));
    editTax1ExemptionNo = addEdit("editTax1ExemptionNo", "Tax1ExemptionNo", grpTax);
    taxForm->addRow(QStringLiteral("Tax 1"), withButton(cboTax1, btnTax1));
    taxForm->addRow(QString(), editTax1ExemptionNo);
    cboTax2 = addLookup("cboTax2", "Tax2ID", dsTax, "TaxID", "TaxName", grpTax);
    btnTax2 = ui::lookupButton(grpTax, QStringLiteral("btnTax2"));
    editTax2ExemptionNo = addEdit("editTax2ExemptionNo", "Tax2ExemptionNo", grpTax);
    taxForm->addRow(QStringLiteral("Tax 2"), withButton(cboTax2, btnTax2));
    taxForm->addRow(QString(), editTax2ExemptionNo);
    editTaxNo = addEdit("editTaxNo", "TaxNo", grpTax);
    taxForm->addRow(QStringLiteral("税号/营业号:"), editTaxNo);
    grpTax->setVisible(false);
    terms->addRow(grpTax);
    chkAllowBackorders
        = addCheck("chkAllowBackorders", "AllowBackorders", "Allow backorders", tabTerms);
    chkAllowBackorders->setVisible(false);

    // 销售
    auto *salesForm = new QFormLayout(tabSales);
    cboSalesman
        = addLookup("cboSalesman", "SalesmanID", dsSalesman, "SalesmanID", "FullName", tabSales);
    btnSalesman = ui::lookupButton(tabSales, QStringLiteral("btnSalesman"));
    salesForm->addRow(QStringLiteral("业务员:"), withButton(cboSalesman, btnSalesman));
    // One flag picks both the form and the parent page of the type row; the two choices must
    // agree, or the controls would be made for one page and laid out on another. On the address
    // page the row comes after the suspended box, on the sales page after the salesman.
    QFormLayout *typeForm = family.typeOnAddressTab ? address : salesForm;
    typeForm->addRow(
        family.typeLabel, makeTypeRow(family.typeOnAddressTab ? tabAddress : tabSales));
    cboCustomerType = typeBox();
    btnCustomerType = typeButton();
    // The signal is connected after the pages are added, because a QTabWidget also reports a
    // change when its first page goes in. The page is compared by widget, so reordering the tabs
    // does no harm, and the isOpen() test lets later visits pass without opening the table again.
    if (family.salesmanOnFirstShow) {
        connect(PageControl1, &QTabWidget::currentChanged, this, [this, tabSales](int index) {
            if (PageControl1->widget(index) == tabSales && !tblSalesman->isOpen())
                tblSalesman->open();
        });
    }

    makeContactsTab(tabContacts);
    makeNotesTab(tabNotes);
    finishForm(480, 440);

    using W = TfrmCustomer;
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &W::btnSalesmanClick);
    ui::connectHandler(btnTax1, &QPushButton::clicked, this, &W::btnTax1Click);
    ui::connectHandler(btnTax2, &QPushButton::clicked, this, &W::btnTax2Click);
}

// An empty result from checkParty means the record passes and the method simply returns. Otherwise
// the message goes to refuse() together with the field it concerns.
void TfrmCustomer::checkRecord()
{
    if (const auto refusal = checkParty(*database(), family_, *tblCustomer))
        refuse(refusal->message, refusal->field);
}

namespace {

    // Describes a list of master data to openList: the right it needs, the window, and the dataset
    // and key field in that window. The customer's own field is not part of it and is passed to
    // openList separately.
    core::ListAtRecord masterList(const QString &right, const QString &description,
        const QString &formName, const QString &dataset, const QString &keyField)
    {
        core::ListAtRecord list;
        list.right = right;
        list.description = description;
        list.formName = formName;
        list.dataset = dataset;
        list.keyField = keyField;
        list.partyList = false;
        return list;
    }

} // namespace

void TfrmCustomer::btnSalesmanClick()
{
    // List key and customer field share the name SalesmanID here, yet they are two arguments with
    // different roles; the tax handlers show them differing.
    openList(masterList(QStringLiteral("Salesmen"), family_.salesmanDescription,
                 QStringLiteral("frmSalesmen"), QStringLiteral("tblSalesman"),
                 QStringLiteral("SalesmanID")),
        QStringLiteral("SalesmanID"));
}

void TfrmCustomer::btnTax1Click()
{
    openList(masterList("Taxes", "税", "frmTaxes", "tblTax", "TaxID"), QStringLiteral("Tax1ID"));
}

void TfrmCustomer::btnTax2Click()
{
    // Same list and key as for the first tax; only the customer field differs, so a mix-up here
    // would act on the wrong tax.
    openList(masterList("Taxes", "税", "frmTaxes", "tblTax", "TaxID"), QStringLiteral("Tax2ID"));
}

TfrmCustomer *showNewCustomer(core::ModuleContext &context)
{
    // The editor is prepared by NewRecord, whose result the lambda passes back to showPrepared.
    return core::showPrepared(new TfrmCustomer(context, context.company()),
        [](TfrmCustomer &editor) { return editor.NewRecord(); });
}

TfrmCustomer *showCustomer(core::ModuleContext &context, qint64 customerId)
{
    // The lambda holds `customerId` by reference, so it may run only while this call lasts and
    // must not be stored for later.
    return core::showPrepared(new TfrmCustomer(context, context.company()),
        [&](TfrmCustomer &editor) { return editor.EditRecord(customerId); });
}

} // namespace sales
