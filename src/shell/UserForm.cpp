/*
 * Edits one row of the Users table: its name, password and rights. Static page tables drive the
 * constructor, which builds a tab of check boxes for each page; newUser or editUser then puts the
 * table on a row and fills the controls from it. Name and rights go into the row as they change,
 * while a typed password stays in its box until write hashes it. Changes pass through
 * ensureEditing first, so the table's state tells whether there is something to save. OK ends in
 * write, which checks, posts and emits saved.
 */
#include "shell/UserForm.h"

#include "core/PasswordHash.h"
#include "shell/Security.h"
#include "store/Error.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Scaling.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

    // clang-format off
    constexpr RightBox general[] = {
        {"用户权限管理", "Security", false},
        {"公司信息", "YourCompany", false},
        {"银行", "Banks", false},
        {"银行存折", "BankBook", true},
        {"货币", "Currencies", false},
        {"压缩整理/修复数据库", "PackRepair", false},
        {"转换旧版本数据库", "Import", true},
        {"员工", "Employees", false},
        {"部门", "Department", false},
    };
    // The second text of a row is both the name of a field in the Users table and, after "chk",
    // the object name of its box, so it cannot be changed without changing the table too.
    constexpr RightBox payables[] = {
        {"供应商", "Vendors", false},
        {"应付票据", "APInvoices", false},
        {"付款单", "APCheques", false},
        {"报表", "APReports", false},
        {"供应商类别", "VendorType", false},
    };
    constexpr RightBox receivables[] = {
        {"客户", "Customers", false},
        {"销售单据", "ARInvoices", false},
        {"销售收款单", "ARPayments", false},
        {"报表", "ARReports", false},
        {"销售员", "Salesmen", false},
        {"客户类型", "CustomerTypes", false},
        {"税", "Taxes", false},
        {"顾客", "Buyers", false},
        {"零售单据", "ARInvoicesPOS", false},
        {"零售收款单", "ARPaymentsPOS", false},
        {"顾客类型", "BuyerTypes", false},
        {"POS单据", "ARInvoicesPOSPAY", false},
        {"现款销售单", "ARInvoicesPAY", false},
    };
    constexpr RightBox ledger[] = {
        {"科目", "GLAccounts", false},
        {"记帐凭证", "JVs", false},
        {"预算", "GLBudget", true},
        {"报表", "GLReports", false},
        {"汇总", "GLBalances", false},
        {"历史记录", "GLHistory", false},
    };
    constexpr RightBox inventory[] = {
        {"商品", "Items", false},
        {"进货单", "InvReceipts", false},
        {"库存调整", "InvAdjustments", false},
        {"报表", "InvReports", false},
        {"商品类别", "ItemTypes", false},
        {"仓库门市", "Warehouses", false},
        {"库存汇总", "InvTotals", false},
        {"历史记录", "InvHistory", false},
        {"库存调整类型", "InvAdjustmentTypes", false},
        {"进货退货单", "UnInvReceipts", false},
    };
    // "Employees" is also on the first page: both boxes stand for one field, which is why
    // rightClicked refreshes the boxes of every page.
    constexpr RightBox jobs[] = {
        {"工作", "Jobs", false},
        {"时间表", "TimeSheets", false},
        {"时间报表", "TimeReports", false},
        {"员工", "Employees", false},
        {"任务分配", "TaskTypes", false},
    };
    constexpr RightBox salesAnalysis[] = {
        {"销售历史记录", "SalesHistory", false},
        {"销售报表", "SalesReports", false},
    };
    constexpr RightBox crm[] = {
        {"客户进货记录", "CustomerInvReceipts", false},
        {"客户销售记录", "CustomerARInvoices", false},
        {"客户换货记录", "UnARExInvoices", false},
        {"客户退货记录", "UnARInvoices", false},
        {"客户库存汇总", "CustomerInvTotals", false},
        {"客户库存调整", "CustomerInvAdjustments", false},
    };

    // The position in this array is the page number used throughout: for the tabs, for boxes_ and
    // for selectAll. The first page must keep the "Security" right, because write looks up its box
    // on page 0.
    constexpr RightsPage pages[] = {
        {"General",       "概要",         "权限",     false, general},
        {"AP",            "应付账款",     "权限",     false, payables},
        {"AR",            "应收账款",     "权限",     false, receivables},
        {"GL",            "总账",         "权限",     false, ledger},
        {"Inventory",     "库存管理",     "权限",     false, inventory},
        {"Jobs",          "工作计划",     "保密权限", true,  jobs},
        {"SalesAnalysis", "销售分析",     "权限",     false, salesAnalysis},
        {"CRM",           "客户关系管理", "权限",     false, crm},
    };
    // clang-format on

    const QString userNameField = QStringLiteral("UserName");
    const QString passwordField = QStringLiteral("Password");
    const QString securityRight = QStringLiteral("Security");

    // What the password box holds for a stored password: a mask, never the stored value.
    const QString passwordMask(8, QChar(0x25CF));

    // The width of a page tab at a screen scale of 1.
    constexpr int tabWidth = 72;

    QString text(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    // A new row counts as well as a changed one; both hold input that has not been posted.
    bool isEditing(const store::Table &table)
    {
        return table.state() == store::DatasetState::Edit
            || table.state() == store::DatasetState::Insert;
    }

    // A key that changes the text of a line edit.
    bool editsText(QKeyEvent *event)
    {
        // Backspace, Delete and the shortcuts are tested by themselves because their text is empty
        // or a control character, which the test for printable text below turns down.
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
            || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
            return true;
        }
        // Arrow keys carry no text and Ctrl+C carries a control character, so moving in the box or
        // copying does not count as an edit.
        const QString typed = event->text();
        return !typed.isEmpty() && typed.front().isPrint();
    }

} // namespace

std::span<const RightsPage> rightsPages()
{
    return pages;
}

TfrmUser::TfrmUser(const store::DatabasePtr &db, const Session &session, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmUser"), parent)
    , tblUser_(std::make_unique<store::Table>(db, QStringLiteral("Users")))
    , session_(session)
{
    setWindowTitle(QStringLiteral("用户"));
    setSaveQuestion(QStringLiteral("要保存改变吗?"));
    tblUser_->setObjectName(QStringLiteral("tblUser"));
    // Gives a new row a definite false in its Boolean fields, so a new user starts without rights.
    tblUser_->hooks.newRecord = [](store::Dataset &users) {
        for (store::Field *field : users.fields()) {
            if (field->type() == store::FieldType::Boolean)
                field->setAsBool(false);
        }
    };

    pgcUser = new QTabWidget(this);
    pgcUser->setObjectName(QStringLiteral("pgcUser"));
    // Every page's tab in view: the window widens to its tabs instead of scrolling the last
    // pages out of sight.
    pgcUser->setUsesScrollButtons(false);
    pgcUser->setElideMode(Qt::ElideNone);

    editUserName = new QLineEdit(this);
    editUserName->setObjectName(QStringLiteral("editUserName"));
    editPassword = new QLineEdit(this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);
    // Every change of the box must come through a key, which starts a new password (keyPreview):
    // no context menu, no drops.
    editPassword->setContextMenuPolicy(Qt::NoContextMenu);
    editPassword->setAcceptDrops(false);

    // Each pass adds one tab and one entry to boxes_, so index p means the same page in `pages`,
    // boxes_ and pgcUser.
    for (int p = 0; p < int(std::size(pages)); ++p) {
        const RightsPage &page = pages[p];
        const QString suffix = text(page.name);
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("tab") + suffix);
        auto *tabLayout = new QVBoxLayout(tab);
        // The name and password boxes sit on the first page only, the page showEvent brings to the
        // front.
        if (p == 0) {
            auto *names = new QGridLayout;
            auto *lblUserName = new QLabel(QStringLiteral("用户姓名:"), tab);
            lblUserName->setBuddy(editUserName);
            auto *lblPassword = new QLabel(QStringLiteral("密码:"), tab);
            lblPassword->setBuddy(editPassword);
            names->addWidget(lblUserName, 0, 0);
            names->addWidget(editUserName, 0, 1);
            names->addWidget(lblPassword, 1, 0);
            names->addWidget(editPassword, 1, 1);
            tabLayout->addLayout(names);
        }
        auto *group = new QGroupBox(text(page.group), tab);
        group->setObjectName(QStringLiteral("grp") + suffix);
        auto *grid = new QGridLayout(group);
        QList<Box> pageBoxes;
        for (int b = 0; b < int(page.boxes.size()); ++b) {
            const RightBox &right = page.boxes[b];
            auto *box = new QCheckBox(text(right.caption), group);
            QString name = QStringLiteral("chk") + text(right.right);
            // The right shown on two pages gets a second name for its second box.
            if (findChild<QCheckBox *>(name))
                name += QLatin1Char('2');
            box->setObjectName(name);
            // Keeps the plain name of the right on the box, since the object name may end in an
            // added "2".
            box->setProperty("right", text(right.right));
            // A hidden box is still created and still follows its field, so loading and selectAll
            // treat it like the others.
            if (right.hidden)
                box->setVisible(false);
            // Two boxes to a row, filled from left to right: box 5 goes to row 2, column 1. A
            // hidden box keeps its place, so "BankBook", box 3, leaves row 1, column 1 blank.
            grid->addWidget(box, b / 2, b % 2);
            const QString field = text(right.right);
            // Listens to clicked, not toggled: setChecked in showRights emits toggled but not
            // clicked, so refreshing the boxes does not write back into the row.
            ui::connectHandler(box, &QCheckBox::clicked, this,
                [this, field](bool on) { rightClicked(field, on); });
            pageBoxes.append({ box, field });
        }
        boxes_.append(pageBoxes);
        tabLayout->addWidget(group);

        auto *btnAll = new QPushButton(QStringLiteral("全选(&A)"), tab);
        btnAll->setObjectName(QStringLiteral("btnAll") + suffix);
        auto *btnNone = new QPushButton(QStringLiteral("不选(&N)"), tab);
        btnNone->setObjectName(QStringLiteral("btnNone") + suffix);
        // The page number is captured by value because the loop variable is gone when the button
        // is pressed.
        ui::connectHandler(btnAll, &QPushButton::clicked, this, [this, p] { selectAll(p, true); });
        ui::connectHandler(
            btnNone, &QPushButton::clicked, this, [this, p] { selectAll(p, false); });
        auto *pageButtons = new QHBoxLayout;
        pageButtons->addStretch();
        pageButtons->addWidget(btnAll);
        pageButtons->addWidget(btnNone);
        tabLayout->addLayout(pageButtons);
        tabLayout->addStretch();

        // From here on the page's boxes are descendants of the window. That lets findChild meet
        // "chkEmployees" of the first page when the jobs page is built, so the second box becomes
        // "chkEmployees2". A right repeated within one page would not be found, as its tab is not
        // added yet.
        pgcUser->addTab(tab, text(page.tab));
        // Hiding the tab instead of leaving it out keeps the numbers of the pages after it
        // unchanged.
        if (page.tabHidden)
            pgcUser->setTabVisible(p, false);
    }

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttonStrip = new QWidget(this);
    buttonStrip->setObjectName(QStringLiteral("pnlButtons"));
    buttonStrip->setLayout(ui::buttonRow({ btnOK, btnCancel }));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcUser);
    layout->addWidget(buttonStrip);

    ui::connectHandler(editUserName, &QLineEdit::textEdited, this, &TfrmUser::nameEdited);
    ui::connectHandler(editPassword, &QLineEdit::textEdited, this, [this] {
        if (loading_)
            return;
        // The row is put into edit mode though the password is not written to it yet; otherwise a
        // change of the password alone would not count as pending.
        ensureEditing();
        passwordTyped_ = true;
        updateCaption();
    });
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmUser::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmUser::btnCancelClick);

    resize(440, 360);
    if (ui::screenScale() != 1.0) {
        pgcUser->tabBar()->setStyleSheet(
            QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(ui::scaled(tabWidth)));
    }
    scaleClientSize();
    setSizeRestorePanel(buttonStrip);
}

// Defined here, where store::Table is a complete type, as std::unique_ptr needs in order to delete
// it.
TfrmUser::~TfrmUser() = default;

void TfrmUser::newUser()
{
    if (!tblUser_->isOpen())
        tblUser_->open();
    // The append runs the newRecord hook, so the rights are already cleared when showData reads
    // them.
    tblUser_->append();
    // The empty stored name marks a user with no row yet; write hands it to the Security check.
    // Both stored values must be set before showData, which picks the mask by storedPassword_.
    storedName_.clear();
    storedPassword_ = false;
    showData();
}

bool TfrmUser::editUser(const QString &name)
{
    if (!tblUser_->isOpen())
        tblUser_->open();
    // With an empty or unknown name the controls and the stored values stay as they were, and the
    // caller learns of it from the result.
    if (name.isEmpty() || !tblUser_->locate(userNameField, { name }))
        return false;
    storedName_ = tblUser_->fieldByName(userNameField)->asString();
    storedPassword_ = !tblUser_->fieldByName(passwordField)->isNull();
    showData();
    return true;
}

void TfrmUser::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    pgcUser->setCurrentIndex(0);
    editUserName->setFocus();
}

void TfrmUser::showData()
{
    // While loading_ is set, the edit handlers take a change of text as the program's own and
    // leave the row alone.
    loading_ = true;
    passwordTyped_ = false;
    editUserName->setText(tblUser_->fieldByName(userNameField)->asString());
    // The mask has eight characters whatever the length of the password, so it shows only that one
    // is stored.
    editPassword->setText(storedPassword_ ? passwordMask : QString());
    loading_ = false;
    showRights();
    updateCaption();
}

void TfrmUser::showRights()
{
    for (const QList<Box> &page : std::as_const(boxes_)) {
        for (const Box &b : page)
            b.box->setChecked(tblUser_->fieldByName(b.right)->asBool());
    }
}

void TfrmUser::updateCaption()
{
    const QString name = tblUser_->fieldByName(userNameField)->asString();
    // Until a password is typed the box may hold the mask, so the stored flag counts; afterwards
    // the box itself does. A password emptied by the user thus counts as none.
    const bool password = passwordTyped_ ? !editPassword->text().isEmpty() : storedPassword_;
    setWindowTitle(name.isEmpty() && !password ? QStringLiteral("新用户") : name);
}

void TfrmUser::ensureEditing()
{
    // Only a table that is neither editing nor inserting is switched: a new row stays in its
    // insert state, which isUntouchedNew relies on.
    if (tblUser_->isOpen() && !isEditing(*tblUser_))
        tblUser_->edit();
}

void TfrmUser::nameEdited(const QString &name)
{
    if (loading_)
        return;
    ensureEditing();
    tblUser_->fieldByName(userNameField)->setAsString(name);
    updateCaption();
}

void TfrmUser::rightClicked(const QString &right, bool on)
{
    ensureEditing();
    tblUser_->fieldByName(right)->setAsBool(on);
    showRights(); // the same right may have a box on another page
}

void TfrmUser::selectAll(int page, bool on)
{
    ensureEditing();
    // Goes through the table of rights instead of the boxes, so hidden rights on the page change
    // too. The boxes are then set from the row in one go.
    for (const RightBox &right : pages[page].boxes)
        tblUser_->fieldByName(text(right.right))->setAsBool(on);
    showRights();
}

// Replaces the mask by an empty box just before the first editing key reaches it. Typing "a" over
// the mask therefore gives "a", not eight mask characters and an "a", and Backspace clears the
// whole mask at once.
void TfrmUser::startNewPassword()
{
    ensureEditing();
    loading_ = true;
    editPassword->clear();
    loading_ = false;
    passwordTyped_ = true;
    updateCaption();
}

bool TfrmUser::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Applies only to the first editing key: once passwordTyped_ is set, further keys extend the
    // new text. Without a stored password the box starts empty, and its textEdited handler sets
    // the flag instead.
    if (target == editPassword && storedPassword_ && !passwordTyped_ && editsText(event))
        startNewPassword();
    return ui::EditForm::keyPreview(target, event);
}

// Checks and posts the row. The flags change only after a successful post, so when a step throws,
// the typed password still counts as new and the next try hashes it again.
void TfrmUser::write()
{
    const QString name = tblUser_->fieldByName(userNameField)->asString();
    if (name.isEmpty())
        throw ui::UserError(QStringLiteral("字段 '用户名称' 必须输入！"), editUserName);
    // Passes the name the user was stored under, which differs from `name` after a rename,
    // together with the new value of the right and the box that shows it.
    checkMayKeepSecurity(*tblUser_->database(), session_, storedName_,
        tblUser_->fieldByName(securityRight)->asBool(), rightBox(0, securityRight));
    // Skipped when no password was typed, so the stored hash stays as it is and the mask never
    // reaches the table.
    if (passwordTyped_)
        tblUser_->fieldByName(passwordField)->setAsString(core::hashPassword(editPassword->text()));
    try {
        tblUser_->post();
    } catch (const store::Error &e) {
        // The key violation is reported as a name already taken, with the name box attached; other
        // store errors go on to the caller unchanged.
        if (e.code() == store::code::keyViolation)
            throw ui::UserError(QStringLiteral("该用户已经存在！"), editUserName);
        throw;
    }
    // The posted row is now the stored one, so a further edit in this window starts from the new
    // name and password state.
    storedName_ = name;
    storedPassword_ = !tblUser_->fieldByName(passwordField)->isNull();
    passwordTyped_ = false;
    emit saved(name);
}

void TfrmUser::btnOKClick()
{
    // With nothing changed, OK just closes. When write throws, close is not reached and the window
    // stays open with its input.
    if (isEditing(*tblUser_))
        write();
    close();
}

void TfrmUser::btnCancelClick()
{
    // Discarding comes first so that nothing is pending any more when the window closes.
    discardChanges();
    close();
}

bool TfrmUser::hasPendingChanges() const
{
    // A typed password is covered as well, since both ways of entering one call ensureEditing.
    return isEditing(*tblUser_);
}

bool TfrmUser::isUntouchedNew() const
{
    // The rights tblUser's newRecord clears do not count; the password lives in its box until
    // the user is written.
    return tblUser_->state() == store::DatasetState::Insert && !tblUser_->modified()
        && !passwordTyped_;
}

void TfrmUser::saveChanges()
{
    write();
}

void TfrmUser::discardChanges()
{
    if (isEditing(*tblUser_))
        tblUser_->cancel();
    // Cleared in any case, because the typed password lives outside the row and cancel cannot undo
    // it.
    passwordTyped_ = false;
}

QCheckBox *TfrmUser::rightBox(int page, const QString &right) const
{
    // Gives nullptr for a page out of range, as it does below for a right that is not on the page,
    // so callers must allow for it.
    if (page < 0 || page >= boxes_.size())
        return nullptr;
    for (const Box &b : boxes_[page]) {
        if (b.right == right)
            return b.box;
    }
    return nullptr;
}

} // namespace shell
