/*
 * Builds the vendor editor on top of the shared party editor. A static family record tells the
 * base class which tables, fields, texts and callbacks belong to vendors; the constructor then
 * lays out four tabs, partly with the base's row makers and partly with its own boxes. The base
 * works with the record, and checkRecord() adds the vendor rules by passing the row to
 * checkVendor(). The two functions at the end create an editor on the company database and prepare
 * it on a new or an existing vendor.
 */
#include "payables/VendorForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "payables/VContactForm.h"
#include "payables/Vendor.h"
#include "payables/VendorTypes.h"
#include "store/Table.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace payables {

namespace {

    // A function with a static inside, because the constructor hands the family to the base class
    // before any member of the editor exists. All vendor editors share the one record, so it must
    // not be changed per window.
    const core::PartyEditorFamily &vendorEditorFamily()
    {
        static const core::PartyEditorFamily family = [] {
            core::PartyEditorFamily f;
            f.formName = QStringLiteral("frmVendor");
            f.caption = QStringLiteral("供应商");
            f.newCaption = QStringLiteral("新供应商");
            f.helpContext = 110;
            f.table = QStringLiteral("Vendor");
            f.keyField = QStringLiteral("VendorID");
            f.numberField = QStringLiteral("VendorNo");
            f.nameField = QStringLiteral("VendorName");
            f.typeField = QStringLiteral("VendorTypeID");
            // The family stores plain addresses here and for the types. Both point to objects with
            // static lifetime, so they stay valid for every editor.
            f.numbering = &vendorFamily();
            f.types = &vendorTypeKind();
            f.typeList.right = QStringLiteral("VendorType");
            f.typeList.description = QStringLiteral("供应商类型");
            f.typeList.formName = QStringLiteral("frmVendorTypesTree");
            f.typeList.dataset = QStringLiteral("tblVendorType");
            f.typeList.keyField = QStringLiteral("VendorTypeID");
            f.typeList.partyList = false;
            // The invoice count and the text after it belong together: a vendor that has invoices
            // keeps its currency, and the text says why.
            f.documentCount = &vendorInvoiceCount;
            f.currencyLockedText = vendorCurrencyLockedText();
            f.numberExistsText = QStringLiteral("供应商编号已经存在");
            f.listName = QStringLiteral("frmVendors");
            f.contactTable = QStringLiteral("VContact");
            f.contactIndex = QStringLiteral("VendorIDFullName");
            f.contactLastNameCaption = QStringLiteral("名字");
            f.contactPhoneCaption = QStringLiteral("电话");
            // A contact refers to its vendor by VendorID, hence the question whether to save a new
            // vendor first.
            f.contactSaveQuestion
                = QStringLiteral("在输入联系人之前新供应商资料必须先保存...\r现在就保存吗?");
            // The contacts tab words the clash of keys its own way.
            f.contactNumberExistsText = QStringLiteral("供应商编号已存在");
            f.contactDeleteMark = QStringLiteral("?");
            // The form is created without a parent, so its lifetime is up to whoever calls this.
            f.makeContactForm = [](const store::DatabasePtr &db) -> core::ContactForm * {
                return new TfrmVContact(db);
            };
            return f;
        }();
        return family;
    }

} // namespace

// The four members are further names for objects the base class already holds; this class does not
// own them and must not delete them.
TfrmVendor::TfrmVendor(core::ModuleContext &context, const store::DatabasePtr &db, QWidget *parent)
    : core::PartyEditor(vendorEditorFamily(), context, db, parent)
    , tblVendor(party())
    , dsVendor(partySource())
    , tblVContact(contacts())
    , dsVContact(contactSource())
{
    // The order of these calls fixes the tab indexes. The handler at the end of the constructor
    // relies on terms being 1 and contacts being 2, so a tab put in front of them means changing
    // it.
    QWidget *tabAddress = addPage("tabAddress", "地址");
    QWidget *tabTerms = addPage("tabTerms", "条款");
    QWidget *tabContacts = addPage("tabContacts", "联系人");
    QWidget *tabNotes = addPage("tabNotes", "备注");

    // 地址
    auto *address = new QFormLayout(tabAddress);
    // The base makes the number and name boxes together with these rows, so they are fetched only
    // afterwards. The captions go by position.
    makeAddressRows(address, tabAddress,
        { QStringLiteral("供应商编号："), QStringLiteral("供应商名称："), QStringLiteral("地址："),
            QStringLiteral("联系人："), QStringLiteral("电话："), QStringLiteral("传真："),
            QStringLiteral("电子邮件："), QStringLiteral("网址：") });
    editVendorNo = numberBox();
    editVendorName = nameBox();
    address->addRow(QStringLiteral("供应商类型:"), makeTypeRow(tabAddress));
    // Likewise fetched after makeTypeRow(), which makes the type box and its button.
    cboVendorType = typeBox();
    btnVendorType = typeButton();
    chkSuspended = addCheck("chkSuspended", "Suspended", "暂停", tabAddress);
    address->addRow(QString(), chkSuspended);

    // 条款: the terms exist hidden; the other group holds tax number, description and currency.
    auto *terms = new QVBoxLayout(tabTerms);
    // The boxes in this group are created and bound to their fields like the others, although the
    // group is not displayed.
    grpTerms = new QGroupBox(QStringLiteral("条款"), tabTerms);
    grpTerms->setObjectName(QStringLiteral("grpTerms"));
    auto *termsForm = new QFormLayout(grpTerms);
    editDiscPC = addEdit("editDiscPC", "DiscPC", grpTerms);
    termsForm->addRow(QStringLiteral("扣率 %："), editDiscPC);
    editDiscDays = addEdit("editDiscDays", "DiscDays", grpTerms);
    termsForm->addRow(QStringLiteral("折扣天数："), editDiscDays);
    editNetDays = addEdit("editNetDays", "NetDays", grpTerms);
    termsForm->addRow(QStringLiteral("剩余天数："), editNetDays);
    editDelayDays = addEdit("editDelayDays", "DelayDays", grpTerms);
    termsForm->addRow(QStringLiteral("默认到期支付天数："), editDelayDays);
    // An explicitly hidden widget stays hidden when its parent is shown, so opening the tab does
    // not bring the group back.
    grpTerms->setVisible(false);
    terms->addWidget(grpTerms);
    grpOther = new QGroupBox(QStringLiteral("其他"), tabTerms);
    grpOther->setObjectName(QStringLiteral("grpOther"));
    auto *otherForm = new QFormLayout(grpOther);
    editTaxNo = addEdit("editTaxNo", "TaxNo", grpOther);
    otherForm->addRow(QStringLiteral("税号："), editTaxNo);
    editDefaultInvDescription
        = addEdit("editDefaultInvDescription", "DefaultInvDescription", grpOther);
    otherForm->addRow(QStringLiteral("默认摘要："), editDefaultInvDescription);
    otherForm->addRow(QStringLiteral("货币："), makeCurrencyRow(grpOther));
    terms->addWidget(grpOther);
    // The stretch takes up the spare height and keeps the visible group at the top.
    terms->addStretch(1);

    makeContactsTab(tabContacts);
    makeNotesTab(tabNotes);
    // Comes after all four tabs are filled, so the base finishes a complete form.
    finishForm(460, 420);

    // The currency list and the contacts are re-read as their tabs come up: another window may
    // have changed them since.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Indexes 0 and 3, address and notes, need no fresh reading here and fall through.
        if (index == 1)
            tblCurrency->refresh();
        else if (index == 2)
            tblVContact->refresh();
    });
}

// Passes on the first failed check only, with the field name that tells the base which control to
// focus. When every check passes nothing happens here.
void TfrmVendor::checkRecord()
{
    if (const auto refusal = checkVendor(*database(), *tblVendor))
        refuse(refusal->message, refusal->field);
}

TfrmVendor *showNewVendor(core::ModuleContext &context)
{
    // The callback's result tells showPrepared() whether a number was had; the editor is filled
    // before it is shown.
    return core::showPrepared(new TfrmVendor(context, context.company()),
        [](TfrmVendor &editor) { return editor.NewRecord(); });
}

TfrmVendor *showVendor(core::ModuleContext &context, qint64 vendorId)
{
    // Makes a further editor on each call and does not look for one already open on this vendor.
    return core::showPrepared(new TfrmVendor(context, context.company()),
        [&](TfrmVendor &editor) { return editor.EditRecord(vendorId); });
}

} // namespace payables
