#include "shell/PackForm.h"

#include "core/CompanyTable.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/PackTables.h"
#include "store/Database.h"
#include "store/Maintenance.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QDir>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
namespace shell {

namespace {

    // Windows that may stay (hidden) through a pack; every other hidden window is freed, and its
    // command makes it anew.
    constexpr const char *keptWindows[] = {
        "frmCalendar",
        "frmDialer",
        "frmPreview",
        "frmUsers",
        "frmVendorsFilter",
        "frmVendorsFind",
        "frmAPInvoicesFilter",
        "frmAPInvoicesFind",
        "frmAPChequesFilter",
        "frmAPChequesFind",
        "frmAPReports",
        "frmCustomersFilter",
        "frmCustomersFind",
        "frmARInvoicesFilter",
        "frmARInvoicesFind",
        "frmARPaymentsFilter",
        "frmARPaymentsFind",
        "frmItemsFilter",
        "frmItemsFind",
        "frmARReports",
        "frmGLAccountsFilter",
        "frmGLAccountsFind",
        "frmJVsFilter",
        "frmJVsFind",
        "frmGLBudgetFilter",
        "frmGLBalancesFilter",
        "frmGLHistoryFilter",
        "frmJobsFilter",
        "frmTimeSheetsFilter",
        "frmTimeCalculator",
        "frmTimeReports",
        "frmInvTotalsFilter",
        "frmInvHistoryFilter",
        "frmInvAdjustmentsFilter",
        "frmInvReceiptsFilter",
        "frmInvReceiptsFind",
        "frmInvReports",
        "dmLookUps",
    };

    const QString mainWindowName = QStringLiteral("frmKorvanta");

    bool isKept(const QWidget *window)
    {
        const QString name = window->objectName();
        return std::any_of(
            std::begin(keptWindows), std::end(keptWindows), [&name](const char *kept) {
                return name.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0;
            });
    }

    bool isMainWindow(const QWidget *window)
    {
        return window->objectName().compare(mainWindowName, Qt::CaseInsensitive) == 0;
    }

} // namespace

TfrmPack::TfrmPack(core::CompanyTable *company, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmPack"), parent)
    , tblCompany(company ? company : core::session().companyTable())
{
    setWindowTitle(QStringLiteral("压缩整理/修复数据库"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    dir_ = tblCompany && !tblCompany->directory().isEmpty() ? tblCompany->directory()
                                                            : core::session().CompanyDir;

    lblHeading = new QLabel(QStringLiteral("压缩整理数据和重建索引"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    btnOK = ui::okButton(this, &TfrmPack::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    // Aimed at each table in turn; never opened, so it holds nothing the repair must wait for.
    Table1 = new store::Table(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setDatabase(store::Database::find(dir_));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(ProgressBar1);
    layout->addSpacing(8);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(360, 130);
}

void TfrmPack::btnOKClick()
{
    ui::guarded([this] { Pack(); });
    accept();
}

void TfrmPack::Pack()
{
    probeExclusive();
    try {
        releaseWindows();
        store::Database::closeAll(dir_);
        repaint();
        ui::Hourglass hourglass;
        const auto tables = shell::packTables();
        ProgressBar1->setRange(0, int(tables.size()) + 1);
        ProgressBar1->setValue(1);
        for (const char *table : tables)
            PackTable(QString::fromLatin1(table) + QStringLiteral(".DAT"));
    } catch (...) {
        // The company must be usable again whatever stopped the pack; a failure to reopen it is
        // shown, then the error that stopped the pack.
        ui::guarded([this] { reopenCompany(); });
        reportLosses();
        throw;
    }
    reopenCompany();
    reportLosses();
}

// Rows a repair could not read are said, table by table, with where the damaged file stays.
void TfrmPack::reportLosses() const
{
    if (lossLines_.isEmpty())
        return;
    ui::Messages::warning(QStringLiteral("修复时有数据已损坏, 无法读出:\n") + lossLines_.join(u'\n')
        + QStringLiteral("\n\n修复前的帐套文件保存在 '%1', 确认不再需要后可自行删除.")
              .arg(QDir::toNativeSeparators(damagedCopy_)));
}

void TfrmPack::PackTable(const QString &fileName)
{
    ui::Hourglass hourglass;
    Table1->setTableName(fileName);
    store::RepairReport report;
    // Rows a repair kept and lost are said also when it then fails.
    const auto noteLosses = [&] {
        for (const store::TableLoss &loss : std::as_const(report.losses)) {
            lossLines_.append(loss.lost < 0 ? QStringLiteral("表 %1: 保留 %2 行, 丢失的行数不明")
                                                  .arg(loss.table)
                                                  .arg(loss.kept)
                                            : QStringLiteral("表 %1: 保留 %2 行, 丢失 %3 行")
                                                  .arg(loss.table)
                                                  .arg(loss.kept)
                                                  .arg(loss.lost));
        }
        if (!report.damagedCopy.isEmpty() && damagedCopy_.isEmpty())
            damagedCopy_ = report.damagedCopy;
    };
    try {
        store::repairTable(dir_, fileName, &report);
    } catch (...) {
        noteLosses();
        throw;
    }
    noteLosses();
    store::optimiseTable(dir_, fileName);
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    ProgressBar1->repaint();
}

void TfrmPack::probeExclusive()
{
    if (tblCompany)
        tblCompany->close();
    bool alone = false;
    try {
        alone = store::Database::open(dir_)->isExclusive();
    } catch (const std::exception &) {
        // A company another copy holds exclusively (a pack of its own) cannot even be opened.
    }
    if (!alone) {
        reopenCompany();
        throw ui::UserError(QStringLiteral("没有用户正在使用 ") + ui::appTitle());
    }
}

void TfrmPack::releaseWindows()
{
    QList<QPointer<QWidget>> snapshot;
    const QList<QWidget *> windows = ui::formRegistry().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != this && !isMainWindow(*it))
            snapshot.append(*it);
    }
    // All windows are checked before any is freed, so a refused pack leaves every window as the
    // user had it.
    for (const QPointer<QWidget> &w : std::as_const(snapshot)) {
        if (w && w->isVisible())
            throw ui::UserError(QStringLiteral("运行该选项前必须关闭所有窗体"));
    }
    for (const QPointer<QWidget> &w : std::as_const(snapshot)) {
        // Freeing one window may already have freed others it owned.
        if (w && !isKept(w) && !ui::formRegistry().isPersistent(w))
            delete w.data();
    }
}

void TfrmPack::reopenCompany()
{
    if (tblCompany && !dir_.isEmpty())
        tblCompany->open(dir_);
}

core::Registration registerPackWindow()
{
    return core::registry().registerWindow(QStringLiteral("frmPack"), []() -> QWidget * {
        ui::Hourglass hourglass;
        return new TfrmPack;
    });
}

} // namespace shell
