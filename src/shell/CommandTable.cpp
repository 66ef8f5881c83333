/*
 * Describes the main window's commands as constant data: which menus exist, which entries and
 * separators they hold, and which tiles the navigator pages show. The command table is the centre,
 * and the other arrays refer to it by strings: menu keys say where an entry belongs, and handler
 * names such as "mnuItemsClick" say which command an extra entry or a tile runs. The accessors at
 * the end hand each array out as a read-only view in its written order. The compiler checks the
 * number of commands but not these string links, so a renamed key or handler must be changed in
 * every array that uses it.
 */
#include "shell/Commands.h"

#include <iterator>

namespace shell {

using enum Reuse;
using enum Outstanding;

// The menu keys are constants because the command table, the menu list and the extra entries must
// spell them alike. This one covers 14 commands, two of them hidden: BankBook and Import. The menu
// does not decide a command's module: Items sits here with module "inventory", Salesmen with
// "sales" and Security with "shell", so moving a row to another menu leaves its last column alone.
constexpr const char *general = "mnuGeneral";
// Its five commands sit directly in the menu, with an empty submenu column, and each has a tile on
// page "TabSheet1". Menu and page keep separate orders: VendorType is the first row of the menu
// but the last tile of the page.
constexpr const char *payables = "mnuAP";
// None of this menu's rows leaves the submenu empty: six commands go to the distribution submenu
// and five to the retail one, and the extra report entry names the retail submenu too. The split
// shows in the module column as well, "sales" for the first group and "retail" for the second.
constexpr const char *receivables = "mnuAR";
// The constant's name equals a module name, but the two are different values: the menu column
// receives "mnuGL", while the last column holds the literal "ledger". Banks, Currencies and Taxes
// show the difference, being in module "ledger" but under the general menu. GLBudget and
// GLBalances share the dataset "qryGLAccnt" and are told apart by their forms and filter dialogs.
constexpr const char *ledger = "mnuGL";
// InvReceipts and UnInvReceipts both work on "tblIReceipt", each with its own form and filter
// dialog, so a dataset name does not identify a command. InvAdjustmentTypes is the one entry here
// with an empty navigator text, and it accordingly has no tile.
constexpr const char *inventory = "mnuInventory";
// The SalesHistory row names "frmSalesHistoryFilter" as its form, not as its filter dialog, and
// has a reuse value of its own, so it does not follow the pattern of the other history commands.
// SalesReports shows why the navigator text is stored separately from the caption: the menu says
// 销售报表 and the tile only 报表.
constexpr const char *salesAnalysis = "mnuSalesAnalysis";
// Jobs and TimeSheets are the only rows with the outstanding state On, and the only ones with a
// filter text: "Completed = false" and "InvoiceNo = null". The two columns belong together, so a
// row switched to On needs its filter text as well. None of the four commands has a navigator text
// or a tile.
constexpr const char *timeBilling = "mnuTimeBilling";
// These six commands reuse datasets of other menus: "tblARInv" serves ARInvoices as well as
// UnARInvoices and UnARExInvoices. The last two even share the description 退货单据, so tell commands
// apart by right or handler, which are unique in the table, and not by dataset or description.
constexpr const char *crm = "mnuCRM";

// Submenus have no list of their own: rows belong to the same submenu because they carry the same
// text here, and an empty text puts the entry straight into the module menu. The constants keep
// that text identical from row to row, since a single differing character would name another
// submenu.
constexpr const char *distribution = "代理分销";
// The "&" marks the next character as the keyboard mnemonic, as is usual in Qt menu texts, and is
// part of the string that ties entries together. Both the command rows and the extra report entry
// use this constant, so changing the text here keeps them in one submenu.
constexpr const char *retail = "零售POS(&S)";
// Only TaskTypes uses this submenu. Its row stands between TimeSheets and TimeReports, which lie
// directly in the time billing menu.
constexpr const char *other = "其他(&O)";

// Each module menu holds its entries in the order of this table.
// clang-format off
constexpr Command table[] = {
//  right                     description            menu           submenu       caption                  help hidden navigator          handler                          form name                    reuse         dataset        filter dialog                      outstanding filter text          module
    {"YourCompany",           "帐套信息",             general,       "",           "帐套信息(&Y)",           410, false, "",                "mnuYourCompanyClick",           "frmCompany",                Keep,         "",            "",                                Untouched, "",                  "ledger"},
    {"ItemTypes",             "商品类别",             general,       "",           "商品类别(&T)",           760, false, "商品类别",         "mnuItemTypesClick",             "frmItemTypesTree",          Keep,         "",            "",                                Untouched, "",                  "inventory"},
    {"Items",                 "商品",                 general,       "",           "商品(&I)",               710, false, "商品",             "mnuItemsClick",                 "frmItems",                  Keep,         "tblItem",     "frmItemsFilter",                  Untouched, "",                  "inventory"},
    {"Warehouses",            "仓库门市",             general,       "",           "仓库门市(&W)",           770, false, "仓库门市",         "mnuWarehousesClick",            "frmWarehouses",             Keep,         "",            "",                                Untouched, "",                  "inventory"},
    {"Department",            "部门",                 general,       "",           "部门",                     0, false, "部门",             "mnuDepartmentClick",            "frmDepartment",             Keep,         "",            "",                                Untouched, "",                  "jobs"},
    {"Employees",             "员工",                 general,       "",           "员工(&E)",               630, false, "员工",             "mnuEmployeesClick",             "frmEmployees",              Keep,         "",            "",                                Untouched, "",                  "jobs"},
    {"Salesmen",              "销售员",               general,       "",           "销售员(&S)",             240, false, "销售员",           "mnuSalesmenClick",              "frmSalesmen",               Keep,         "",            "",                                Untouched, "",                  "sales"},
    {"Banks",                 "银行",                 general,       "",           "银行(&B)",               420, false, "",                "mnuBanksClick",                 "frmBanks",                  Keep,         "",            "",                                Untouched, "",                  "ledger"},
    {"BankBook",              "银行存折",             general,       "",           "银行存折(&K)",           440, true,  "",                "mnuBankBookClick",              "frmBankBook",               BankBook,     "",            "",                                Untouched, "",                  "ledger"},
    {"Currencies",            "货币",                 general,       "",           "货币(&C)",               430, false, "",                "mnuCurrenciesClick",            "frmCurrencies",             Keep,         "",            "",                                Untouched, "",                  "ledger"},
    {"Taxes",                 "税",                   general,       "",           "税(&X)",                 270, false, "",                "mnuTaxesClick",                 "frmTaxes",                  Keep,         "",            "",                                Untouched, "",                  "ledger"},
    {"PackRepair",            "压缩整理/修复数据库",   general,       "",           "压缩/修复数据库(&P)",      0, false, "压缩/修复数据库",   "mnuPackRepairClick",            "frmPack",                   Dialog,       "",            "",                                Untouched, "",                  "shell"},
    {"Import",                "",                     general,       "",           "转换旧版本数据库(&I)",     0, true,  "",                "mnuImportClick",                "frmImport",                 Dialog,       "",            "",                                Untouched, "",                  "shell"},
    {"Security",              "用户权限管理",         general,       "",           "用户权限管理(&S)",       470, false, "用户权限管理",     "mnuSecurityClick",              "frmUsers",                  Keep,         "",            "",                                Untouched, "",                  "shell"},
    {"VendorType",            "供应商类别",           payables,      "",           "供应商类别(&T)",           0, false, "供应商类别",       "mnuVendorsTypeClick",           "frmVendorTypesTree",        Keep,         "",            "",                                Untouched, "",                  "payables"},
    {"Vendors",               "供应商",               payables,      "",           "供应商(&V)",             110, false, "供应商",           "mnuVendorsClick",               "frmVendors",                Refresh,      "tblVendor",   "frmVendorsFilter",                Untouched, "",                  "payables"},
    {"APInvoices",            "应付票据",             payables,      "",           "应付票据(&I)",           120, false, "应付票据",         "mnuAPInvoicesClick",            "frmAPInvoices",             Keep,         "tblAPInv",    "frmAPInvoicesFilter",             Off,       "",                  "payables"},
    {"APCheques",             "付款单",               payables,      "",           "付款单(&C)",             130, false, "付款单",           "mnuChequesClick",               "frmAPCheques",              Keep,         "tblAPCheq",   "frmAPChequesFilter",              Off,       "",                  "payables"},
    {"APReports",             "应付账报表",           payables,      "",           "报表(&R)",                 0, false, "报表",             "mnuAPReportsClick",             "frmAPReports",              Report,       "",            "",                                Untouched, "",                  "payables"},
    {"CustomerTypes",         "客户类型",             receivables,   distribution, "客户类型(&T)",           250, false, "客户类型",         "mnuCustomerTypesClick",         "frmCusTypesTree",           Keep,         "",            "",                                Untouched, "",                  "sales"},
    {"Customers",             "客户",                 receivables,   distribution, "客户(&C)",               210, false, "客户",             "mnuCustomersClick",             "frmCustomers",              Refresh,      "tblCustomer", "frmCustomersFilter",              Untouched, "",                  "sales"},
    {"ARInvoices",            "销售单据",             receivables,   distribution, "销售单据(&I)",           220, false, "销售单据",         "mnuARInvoicesClick",            "frmARInvoices",             Keep,         "tblARInv",    "frmARInvoicesFilter",             Off,       "",                  "sales"},
    {"ARPayments",            "收款单",               receivables,   distribution, "销售收款单(&P)",         230, false, "销售收款单",       "mnuPaymentsClick",              "frmARPayments",             Keep,         "tblARPmt",    "frmARPaymentsFilter",             Off,       "",                  "sales"},
    {"ARInvoicesPAY",         "现款销售单据",         receivables,   distribution, "现款销售单(&X)",           0, false, "现款销售单据",     "mnuARInvoicesPAYClick",         "frmARInvoicesPAY",          Keep,         "tblARInvPAY", "frmARInvoicesPAYFilter",          Off,       "",                  "sales"},
    {"ARReports",             "应收账报表",           receivables,   distribution, "报表(&R)",                 0, false, "报表",             "mnuARReportsClick",             "frmARReports",              Report,       "",            "",                                Untouched, "",                  "sales"},
    {"BuyerTypes",            "顾客类型",             receivables,   retail,       "顾客类型(&B)",             0, false, "顾客类型",         "mnuBuyerTypesClick",            "frmBuyerTypesTree",         Keep,         "",            "",                                Untouched, "",                  "retail"},
    {"Buyers",                "顾客",                 receivables,   retail,       "顾客(&B)",                 0, false, "顾客",             "mnuBuyersClick",                "frmBuyers",                 Refresh,      "tblBuyer",    "frmBuyersFilter",                 Untouched, "",                  "retail"},
    {"ARInvoicesPOS",         "零售单据",             receivables,   retail,       "零售单据(&I)",             0, false, "零售单据",         "mnuARInvoicesPOSClick",         "frmARInvoicesPOS",          Keep,         "tblARInvPOS", "frmARInvoicesPOSFilter",          Off,       "",                  "retail"},
    {"ARPaymentsPOS",         "收款单",               receivables,   retail,       "零售收款单(&P)",           0, false, "零售收款单",       "mnuPaymentsPOSClick",           "frmARPaymentsPOS",          Keep,         "tblARPmtPOS", "frmARPaymentsPOSFilter",          Off,       "",                  "retail"},
    {"ARInvoicesPOSPAY",      "POS单据",              receivables,   retail,       "POS单据(&O)",              0, false, "POS单据",          "mnuARInvoicesPOSPAYClick",      "frmARInvoicesPOSPAY",       Keep,         "tblARInvPOS", "frmARInvoicesPOSPAYFilter",       Off,       "",                  "retail"},
    {"GLAccounts",            "科目",                 ledger,        "",           "会计科目(&A)",           310, false, "会计科目",         "mnuAccountsClick",              "frmGLAccountsTree",         Keep,         "tblGLAccnt",  "frmGLAccountsFilter",             Untouched, "",                  "ledger"},
    {"JVs",                   "记账凭证",             ledger,        "",           "记帐凭证(&J)",           320, false, "记帐凭证",         "mnuJVsClick",                   "frmJVs",                    Refresh,      "tblJV",       "frmJVsFilter",                    Untouched, "",                  "ledger"},
    {"GLBudget",              "预算",                 ledger,        "",           "预算(&B)",               330, false, "预算",             "mnuBudgetClick",                "frmGLBudget",               Requery,      "qryGLAccnt",  "frmGLBudgetFilter",               Untouched, "",                  "ledger"},
    {"GLBalances",            "总账汇总",             ledger,        "",           "总账汇总(&T)",           340, false, "总账汇总",         "mnuGLTotalsClick",              "frmGLBalances",             Requery,      "qryGLAccnt",  "frmGLBalancesFilter",             Untouched, "",                  "ledger"},
    {"GLHistory",             "历史记录",             ledger,        "",           "历史记录(&H)",           350, false, "历史记录",         "mnuGLHistoryClick",             "frmGLHistory",              Refresh,      "tblGLHist",   "frmGLHistoryFilter",              Untouched, "",                  "ledger"},
    {"GLReports",             "会计报表",             ledger,        "",           "会计报表(&R)",             0, false, "会计报表",         "mnuGLReportsClick",             "frmGLReports",              Report,       "",            "",                                Untouched, "",                  "ledger"},
    {"InvReceipts",           "进货单",               inventory,     "",           "进货单(&C)",             720, false, "进货单",           "mnuReceiptsClick",              "frmInvReceipts",            Refresh,      "tblIReceipt", "frmInvReceiptsFilter",            Untouched, "",                  "inventory"},
    {"UnInvReceipts",         "进货退货单",           inventory,     "",           "进货退货(&U)",             0, false, "进货退货",         "mnuUnReceiptsClick",            "frmUnInvReceipts",          Refresh,      "tblIReceipt", "frmUnInvReceiptsFilter",          Untouched, "",                  "inventory"},
    {"InvAdjustmentTypes",    "库存调整类型",         inventory,     "",           "库存盘点类型(&J)",         0, false, "",                "mnuAdjustmentTypesClick",       "frmInvAdjustmentTypes",     Keep,         "",            "",                                Untouched, "",                  "inventory"},
    {"InvAdjustments",        "库存盘点",             inventory,     "",           "库存盘点(&A)",           730, false, "库存盘点",         "mnuAdjustmentsClick",           "frmInvAdjustments",         Refresh,      "tblIAdjust",  "frmInvAdjustmentsFilter",         Untouched, "",                  "inventory"},
    {"InvTotals",             "库存汇总",             inventory,     "",           "库存汇总(&T)",           740, false, "库存汇总",         "mnuInvTotalsClick",             "frmInvTotals",              Requery,      "qryIBalance", "frmInvTotalsFilter",              Untouched, "",                  "inventory"},
    {"InvHistory",            "历史记录",             inventory,     "",           "历史记录(&H)",           750, false, "历史记录",         "mnuInvHistoryClick",            "frmInvHistory",             Refresh,      "tblIHist",    "frmInvHistoryFilter",             Untouched, "",                  "inventory"},
    {"InvReports",            "库存报表",             inventory,     "",           "报表(&R)",                 0, false, "报表",             "mnuInvReportsClick",            "frmInvReports",             Report,       "",            "",                                Untouched, "",                  "inventory"},
    {"SalesHistory",          "销售历史记录",         salesAnalysis, "",           "历史记录(&H)",             0, false, "历史记录",         "mnuSalesHistoryClick",          "frmSalesHistoryFilter",     SalesHistory, "",            "",                                Untouched, "",                  "sales"},
    {"SalesReports",          "销售报表",             salesAnalysis, "",           "销售报表(&R)",             0, false, "报表",             "mnuSalesReportsClick",          "frmSalesReports",           Report,       "",            "",                                Untouched, "",                  "sales"},
    {"Jobs",                  "",                     timeBilling,   "",           "工作(&J)",               610, false, "",                "mnuJobsClick",                  "frmJobs",                   Keep,         "tblJob",      "frmJobsFilter",                   On,        "Completed = false", "jobs"},
    {"TimeSheets",            "时间表",               timeBilling,   "",           "时间表(&T)",             620, false, "",                "mnuTimeSheetsClick",            "frmTimeSheets",             Keep,         "tblTimeSht",  "frmTimeSheetsFilter",             On,        "InvoiceNo = null",  "jobs"},
    {"TaskTypes",             "Task Types",           timeBilling,   other,        "工作类型(&T)",           640, false, "",                "mnuTaskTypesClick",             "frmTaskTypes",              Keep,         "",            "",                                Untouched, "",                  "jobs"},
    {"TimeReports",           "Time Billing Reports", timeBilling,   "",           "报表(&R)",                 0, false, "",                "mnuTBReportsClick",             "frmTimeReports",            Report,       "",            "",                                Untouched, "",                  "jobs"},
    {"UnARInvoices",          "退货单据",             crm,           "",           "客户退货记录(&N)",         0, false, "客户退货记录",     "mnuUNARInvoicesClick",          "frmUNARInvoices",           Keep,         "tblARInv",    "frmUNARInvoicesFilter",           Off,       "",                  "distributor"},
    {"UnARExInvoices",        "退货单据",             crm,           "",           "客户换货记录(&H)",         0, false, "客户换货记录",     "mnuUNARExchangInvoicesClick",   "frmUNARExInvoices",         Keep,         "tblARInv",    "frmUNARExInvoicesFilter",         Off,       "",                  "distributor"},
    {"CustomerInvReceipts",   "客户进货记录",         crm,           "",           "客户进货记录(&C)",         0, false, "客户进货记录",     "mnuCustomerReceiptsClick",      "frmCustomerInvReceipts",    Refresh,      "tblIReceipt", "frmCustomerInvReceiptsFilter",    Untouched, "",                  "distributor"},
    {"CustomerARInvoices",    "客户销售记录",         crm,           "",           "客户销售记录(&I)",         0, false, "客户销售记录",     "mnuProxySalesClick",            "frmCustomerARInvoices",     Keep,         "",            "",                                Untouched, "",                  "distributor"},
    {"CustomerInvAdjustments","客户库存盘点",         crm,           "",           "客户库存盘点(&A)",         0, false, "客户库存盘点",     "mnuProxyInvAdjustmentsClick",   "frmCustomerInvAdjustments", Refresh,      "tblIAdjust",  "frmCustomerInvAdjustmentsFilter", Untouched, "",                  "distributor"},
    {"CustomerInvTotals",     "库存汇总",             crm,           "",           "客户库存汇总(&T)",         0, false, "客户库存汇总",     "mnuProxyInvTotalsClick",        "frmCustomerInvTotals",      Requery,      "qryIBalance", "frmCustomerInvTotalsFilter",      Untouched, "",                  "distributor"},
};

// One row for each menu key, in the order in which the command table groups its rows. The first
// field must be one of the keys above, as it is what joins a menu to its commands. The numbers go
// with the table's help column: payables has 100 beside commands 110 to 130, and the two menus
// with 0 hold only commands whose help is 0. The flag is true for time billing alone.
constexpr ModuleMenu menus[] = {
    {general,       "基本资料(&N)", 400, false},
    {payables,      "应付账款(&P)", 100, false},
    {receivables,   "应收账款(&R)", 200, false},
    {ledger,        "总分类帐(&G)", 300, false},
    {inventory,     "库存管理(&I)", 700, false},
    {salesAnalysis, "销售分析(&S)",   0, false},
    {timeBilling,   "工作计划(&T)", 600, true},
    {crm,           "客户管理(&M)",   0, false},
};

// The retail submenu's report entry has no command: the retail navigator page's 报表 tile runs
// the receivables reports instead.
constexpr MenuExtra extras[] = {
    {timeBilling, "",     "mnuTBCustomers",  "客户(&C)", "mnuCustomersClick", "mnuJobsClick"},
    {receivables, retail, "mnuARPOSReports", "报表(&R)", "",                  ""},
};

// Separators group each menu's entries: master data, documents, reports.
constexpr const char *separators[] = {
    "mnuItemTypes", "mnuBanks", "mnuPackRepair",
    "mnuAPInvoices", "mnuAPReports",
    "mnuARInvoices", "mnuARReports", "mnuARInvoicesPOS", "mnuARPOSReports",
    "mnuGLReports",
    "mnuAdjustmentTypes", "mnuInvTotals", "mnuInvReports",
    "mnuTBReports",
    "mnuProxyInvAdjustments",
};

// A tile has no text of its own: its handler leads to a command row, whose navigator column holds
// the text. For example "mnuGLTotalsClick" on "TabSheet3" leads to GLBalances and 总账汇总. Every
// command with a navigator text has a tile here and no other command does, so change both
// together. There are 45 tiles for 44 such commands because "mnuARReportsClick" stands on two
// pages. Within each page the tiles flagged false come before those flagged true, and the order
// differs from the menu order.
constexpr NavigatorTile tiles[] = {
    {"TabSheet16", false, "mnuItemsClick"},
    {"TabSheet16", false, "mnuItemTypesClick"},
    {"TabSheet16", false, "mnuWarehousesClick"},
    {"TabSheet16", false, "mnuEmployeesClick"},
    {"TabSheet16", false, "mnuSalesmenClick"},
    {"TabSheet16", false, "mnuDepartmentClick"},
    {"TabSheet16", true,  "mnuPackRepairClick"},
    {"TabSheet16", true,  "mnuSecurityClick"},
    {"TabSheet1",  false, "mnuVendorsClick"},
    {"TabSheet1",  false, "mnuAPInvoicesClick"},
    {"TabSheet1",  false, "mnuChequesClick"},
    {"TabSheet1",  true,  "mnuAPReportsClick"},
    {"TabSheet1",  true,  "mnuVendorsTypeClick"},
    {"TabSheet11", false, "mnuBuyersClick"},
    {"TabSheet11", false, "mnuARInvoicesPOSClick"},
    {"TabSheet11", false, "mnuPaymentsPOSClick"},
    {"TabSheet11", false, "mnuARInvoicesPOSPAYClick"},
    {"TabSheet11", true,  "mnuARReportsClick"},
    {"TabSheet11", true,  "mnuBuyerTypesClick"},
    {"TabSheet12", false, "mnuCustomersClick"},
    {"TabSheet12", false, "mnuARInvoicesClick"},
    {"TabSheet12", false, "mnuPaymentsClick"},
    {"TabSheet12", false, "mnuARInvoicesPAYClick"},
    {"TabSheet12", true,  "mnuARReportsClick"},
    {"TabSheet12", true,  "mnuCustomerTypesClick"},
    {"TabSheet3",  false, "mnuJVsClick"},
    {"TabSheet3",  false, "mnuAccountsClick"},
    {"TabSheet3",  false, "mnuGLTotalsClick"},
    {"TabSheet3",  true,  "mnuGLReportsClick"},
    {"TabSheet3",  true,  "mnuBudgetClick"},
    {"TabSheet3",  true,  "mnuGLHistoryClick"},
    {"TabSheet4",  false, "mnuReceiptsClick"},
    {"TabSheet4",  false, "mnuInvTotalsClick"},
    {"TabSheet4",  false, "mnuUnReceiptsClick"},
    {"TabSheet4",  true,  "mnuInvReportsClick"},
    {"TabSheet4",  true,  "mnuAdjustmentsClick"},
    {"TabSheet4",  true,  "mnuInvHistoryClick"},
    {"TabSheet5",  false, "mnuSalesHistoryClick"},
    {"TabSheet5",  true,  "mnuSalesReportsClick"},
    {"TabSheet13", false, "mnuUNARInvoicesClick"},
    {"TabSheet13", false, "mnuCustomerReceiptsClick"},
    {"TabSheet13", false, "mnuProxyInvTotalsClick"},
    {"TabSheet13", false, "mnuUNARExchangInvoicesClick"},
    {"TabSheet13", false, "mnuProxySalesClick"},
    {"TabSheet13", true,  "mnuProxyInvAdjustmentsClick"},
};
// clang-format on

static_assert(std::size(table) == 55, "one command per right of Users");

// The rows come back in menu order, so a caller can fill each menu in one pass without sorting. A
// new command goes in at the place where its entry should appear, and the asserted count of 55
// must rise with it or the build stops.
std::span<const Command> commands()
{
    // The span takes its length from the array, so no count is repeated here. It points into
    // constant data with static storage, copies nothing, and stays valid for the whole run of the
    // program.
    return table;
}

// Gives the top level that the menu column of commands() refers to. A command whose key matched
// none of these rows would have no module menu to belong to, so a new key needs a row here as well
// as its constant.
std::span<const ModuleMenu> moduleMenus()
{
    return menus;
}

// Walking commands() alone does not yield the full menus, because a command row names just one
// menu. The customers command, for instance, lies under receivables, and its second appearance
// under time billing exists only as an entry here that points to "mnuCustomersClick". These
// entries carry no right, so that has to be found through the handler, which is empty for the
// retail report entry.
std::span<const MenuExtra> menuExtras()
{
    return extras;
}

// The names are menu item names, not handlers: "mnuBanks" belongs to the command with the handler
// "mnuBanksClick", so the "Click" ending must be taken off before comparing. "mnuARPOSReports"
// matches no command at all but the item name of an extra entry, so both lists must be considered.
std::span<const char *const> menuSeparators()
{
    // The element type is a constant pointer to constant characters because the constexpr array
    // makes the pointers themselves const; a span of plain const char * would not accept it.
    return separators;
}

// The tiles of one page stand next to each other, so a caller can build page by page while reading
// through once. Keep a new tile inside its page's block and on the proper side of the change from
// false to true.
std::span<const NavigatorTile> navigatorTiles()
{
    return tiles;
}

} // namespace shell
