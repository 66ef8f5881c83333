/*
 * Supplies the fixed work list of pack and repair: TfrmPack::Pack walks the returned span from
 * front to back, adds ".DAT" to each name, and has that table repaired and then compacted.
 */
#include "shell/PackTables.h"

namespace shell {

namespace {

    constexpr const char *tables[] = {
        "JVDet",
        "JV",
        "JVCtl",
        "APInvChq",
        "APInvDet",
        "APInv",
        "APInvCtl",
        "APCheq",
        "APChqCtl",
        "ARInvPmt",
        "ARInvDet",
        "ARInv",
        "ARInvCtl",
        "ARPmt",
        "ARPmtCtl",
        "VBalance",
        "VContact",
        "Vendor",
        "VendCtl",
        "CBalance",
        "CContact",
        "Customer",
        "CustCtl",
        "Salesman",
        "CusType",
        "Bank",
        "Company",
        "Currency",
        "Item",
        "ItemCtl",
        "ItemType",
        "Tax",
        "GLActual",
        "GLBudget",
        "GLHist",
        "GLAccnt",
        "FStmtLAc",
        "FStmtLTo",
        "FStmtLin",
        "FStmt",
        "FStmtCtl",
        "Employee",
        "TaskType",
        "Task",
        "Job",
        "JobCtl",
        "TimeSht",
        "Users",
        "Warehse",
        "IBalance",
        "IHist",
        "IReceipt",
        "IRecDet",
        "IAdjust",
        "IAdjDet",
    };

    // Adding or removing a name stops the build until this count is changed too.
    static_assert(std::size(tables) == 55);

} // namespace

std::span<const char *const> packTables()
{
    // The span views static storage. With 55 names the progress bar ranges to 56: it starts at 1
    // and gains one per table.
    return tables;
}

} // namespace shell
