/*
 * Edits one row of the Salesman table through widgets bound to a single dataset. A caller builds
 * the form and then calls NewRecord to append a row or EditRecord to find one; the widgets reach
 * that row through dsSalesman. State, row and field signals from the data source lead to
 * updateCaption, which keeps the title and the mail button in step with the record. OK goes
 * through SaveRecord, which checks the name, numbers a new row and posts it in one transaction,
 * while Cancel drops the pending edit before closing.
 */
#include "sales/SalesmanForm.h"

#include "core/DocumentListWindow.h"
#include "core/WindowCommands.h"
#include "sales/SalesmanRecord.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace sales {

namespace {

    // True while the dataset holds input not yet posted. In other states SaveRecord and
    // discardChanges do nothing, so OK on such a row just closes the form.
    bool salesmanEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

} // namespace

TfrmSalesman::TfrmSalesman(const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmSalesman"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("销售员"));
    setSaveQuestion(QStringLiteral("需要保存变化吗?"));
    setHelpContext(240);

    tblSalesman = new store::Table(db, QStringLiteral("Salesman"), this);
    tblSalesman->setObjectName(QStringLiteral("tblSalesman"));
    tblSalesman->open();
    dsSalesman = new ui::DataSource(tblSalesman, this);
    dsSalesman->setObjectName(QStringLiteral("dsSalesman"));
    setRecordDataset(tblSalesman);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are made without a parent because addTab hands them to the tab widget, which then
    // owns them.
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    tabNotes = new QWidget;
    tabNotes->setObjectName(QStringLiteral("tabNotes"));
    PageControl1->addTab(tabGeneral, QStringLiteral("概要"));
    PageControl1->addTab(tabNotes, QStringLiteral("备注"));

    auto edit = [this](const char *name, const char *field) {
        auto *e = new ui::DbEdit(dsSalesman, QLatin1String(field), tabGeneral);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    editFirstName = edit("editFirstName", "FirstName");
    editLastName = edit("editLastName", "LastName");
    editJobTitle = edit("editJobTitle", "JobTitle");
    editBusinessPhone = edit("editBusinessPhone", "BusinessPhone");
    editBusinessPhoneExt = edit("editBusinessPhoneExt", "BusinessPhoneExt");
    editBusinessPhone2 = edit("editBusinessPhone2", "BusinessPhone2");
    editBusinessPhone2Ext = edit("editBusinessPhone2Ext", "BusinessPhone2Ext");
    editHomePhone = edit("editHomePhone", "HomePhone");
    editFax = edit("editFax", "Fax");
    editCellular = edit("editCellular", "Cellular");
    editPager = edit("editPager", "Pager");
    editEMail = edit("editEMail", "EMail");
    editEMail->setMaxBytes(30);

    auto *nameGroup = new QGroupBox(QStringLiteral("姓名"), tabGeneral);
    nameGroup->setObjectName(QStringLiteral("grpName"));
    auto *names = new QFormLayout(nameGroup);
    names->addRow(QStringLiteral("英文名字:"), editFirstName);
    names->addRow(QStringLiteral("姓名:"), editLastName);
    btnEMail = new QPushButton(QStringLiteral("E-Mail"), tabGeneral);
    btnEMail->setObjectName(QStringLiteral("btnEMail"));
    ui::connectHandler(btnEMail, &QPushButton::clicked, this, [this] {
        // The address comes from the field, not from the edit's text, so the mail goes to what the
        // record holds at the click.
        const QString mail = tblSalesman->fieldByName(QStringLiteral("EMail"))->asString();
        if (!mail.isEmpty())
            QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + mail));
    });
    // The stretch of 1 gives spare width to the number, while the extension keeps its natural
    // size.
    auto pair = [](QWidget *a, const QString &label, QWidget *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(a, 1);
        row->addWidget(new QLabel(label));
        row->addWidget(b);
        return row;
    };
    auto *general = new QFormLayout;
    general->addRow(QStringLiteral("职务:"), editJobTitle);
    general->addRow(QStringLiteral("电话 1:"),
        pair(editBusinessPhone, QStringLiteral("分机:"), editBusinessPhoneExt));
    general->addRow(QStringLiteral("电话 2:"),
        pair(editBusinessPhone2, QStringLiteral("分机:"), editBusinessPhone2Ext));
    general->addRow(QStringLiteral("宅电:"), editHomePhone);
    general->addRow(QStringLiteral("传真:"), editFax);
    general->addRow(QStringLiteral("手机:"), editCellular);
    general->addRow(QStringLiteral("传呼:"), editPager);
    auto *mail = new QHBoxLayout;
    mail->addWidget(editEMail, 1);
    mail->addWidget(btnEMail);
    general->addRow(QStringLiteral("E-Mail:"), mail);
    auto *generalPage = new QVBoxLayout(tabGeneral);
    generalPage->addWidget(nameGroup);
    generalPage->addLayout(general);

    memoNotes = new ui::DbMemo(dsSalesman, QStringLiteral("Notes"), tabNotes);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    memoNotes->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuWordWrap = new QAction(QStringLiteral("自动换行"), memoNotes);
    mnuWordWrap->setObjectName(QStringLiteral("mnuWordWrap"));
    mnuWordWrap->setCheckable(true);
    // Matches the wrapping a plain text editor starts with. setChecked does not emit triggered, so
    // mnuWordWrapClick runs only on a user's choice.
    mnuWordWrap->setChecked(true);
    memoNotes->addAction(mnuWordWrap);
    ui::connectHandler(mnuWordWrap, &QAction::triggered, this, &TfrmSalesman::mnuWordWrapClick);
    auto *notes = new QVBoxLayout(tabNotes);
    notes->addWidget(memoNotes);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmSalesman::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmSalesman::btnCancelClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(420, 380);
    scaleClientSize();

    // Connected once the widgets exist, since updateCaption uses btnEMail.
    connect(dsSalesman, &ui::DataSource::stateChanged, this, [this] { updateCaption(); });
    connect(dsSalesman, &ui::DataSource::currentChanged, this, [this] { updateCaption(); });
    connect(dsSalesman, &ui::DataSource::fieldChanged, this, [this] { updateCaption(); });
}

TfrmSalesman::~TfrmSalesman()
{
    // The table and data source are children, freed by a base class destructor when this class's
    // part is already gone. A signal sent during that teardown would otherwise run updateCaption
    // on a half-destroyed form.
    disconnect(dsSalesman, nullptr, this, nullptr);
}

void TfrmSalesman::NewRecord()
{
    // No identifier is taken here; SaveRecord assigns it, so a new salesman that is cancelled uses
    // up no number.
    tblSalesman->append();
    updateCaption();
}

bool TfrmSalesman::EditRecord(qint64 salesmanId)
{
    const bool found = tblSalesman->locate(QStringLiteral("SalesmanID"), { salesmanId });
    updateCaption();
    return found;
}

void TfrmSalesman::updateCaption()
{
    // With the table closed there is no row to read, so the title and button stay as they were.
    if (!tblSalesman->isOpen())
        return;
    const QString name = salesmanFullName(*tblSalesman);
    // A new row shows the fixed title until a name is present: with FirstName "Ann" it becomes
    // "Ann", and with LastName "Lee" as well, "Ann Lee".
    if (tblSalesman->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(QStringLiteral("新销售员"));
    else
        setWindowTitle(name);
    btnEMail->setEnabled(!tblSalesman->fieldByName(QStringLiteral("EMail"))->asString().isEmpty());
}

void TfrmSalesman::SaveRecord()
{
    if (!salesmanEditing(tblSalesman))
        return;
    // Must precede the name check and the post, since both work on field values and not on the
    // editors' text.
    dsSalesman->updateRecord();
    // One of the two names is enough. The throw comes before the transaction opens, so nothing is
    // written and the edit stays pending; the general page is brought forward first because
    // editFirstName lies on it and the notes may be showing.
    if (salesmanFullName(*tblSalesman).isEmpty()) {
        PageControl1->setCurrentWidget(tabGeneral);
        throw ui::UserError(QStringLiteral("字段 '销售员名称' 必须输入数值!"), editFirstName);
    }
    // The highest identifier is read inside the write transaction, so no other copy of the
    // program can store the same one in between.
    store::Transaction transaction(db_);
    // An edited row keeps its key; only an inserted one is numbered, for example 42 when the
    // highest is 41. If this or the post throws, the commit and the list update below are skipped.
    if (tblSalesman->state() == store::DatasetState::Insert)
        tblSalesman->fieldByName(QStringLiteral("SalesmanID"))->setAsInteger(nextSalesmanId(*db_));
    tblSalesman->post();
    transaction.commit();

    // Reading the key back from the row serves new and edited salesmen alike. The record is
    // already committed here, so trouble in moving the list must not look like a failed save;
    // without an open list the step is skipped.
    const qint64 id = tblSalesman->fieldByName(QStringLiteral("SalesmanID"))->asLargeInt();
    if (auto *list = dynamic_cast<core::DocumentListWindow *>(core::findWindow(u"frmSalesmen")))
        core::ignoringErrors([&] { list->locateKey(id); });
}

void TfrmSalesman::btnOKClick()
{
    // An exception from the save passes by the close, so the form stays open with the user's
    // input.
    SaveRecord();
    close();
}

void TfrmSalesman::btnCancelClick()
{
    // Done first, so that close finds no pending edit.
    discardChanges();
    close();
}

void TfrmSalesman::discardChanges()
{
    if (salesmanEditing(tblSalesman))
        tblSalesman->cancel();
}

void TfrmSalesman::mnuWordWrapClick()
{
    // Qt flips a checkable action before it emits triggered, so this is already the new state.
    // Unwrapped lines can be wider than the memo, which is why the horizontal bar is allowed only
    // then.
    const bool wrap = mnuWordWrap->isChecked();
    memoNotes->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memoNotes->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TfrmSalesman::FormShow()
{
    // The page comes first, because a widget on a hidden page cannot take the focus.
    PageControl1->setCurrentWidget(tabGeneral);
    editFirstName->setFocus();
}

void TfrmSalesman::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimized
    // window. Without this test they would throw the user back to the first page and field.
    if (!event->spontaneous())
        FormShow();
}

} // namespace sales
