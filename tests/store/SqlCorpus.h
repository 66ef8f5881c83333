/*
 * Supplies SQL statements together with what is needed to run them the way their users do.
 * sqlCorpus() gives the entries; for each, corpusText() loads the stored statement from disk, and
 * applyEdits() turns that text into one variant at a time. The parameters belong to the entry, so
 * the stored text and its variants are bound with the same values. Edits address lines by number,
 * so the line layout of a .sql file is tied to its entry here, and moving a line break there means
 * changing the numbers here. Nothing is cached between calls.
 */
#pragma once
// The read-only queries of the program as stored in their forms and reports
// (tests/data/sql, one file per statement, named after its user), with the
// parameters they take and the line edits their users make before opening
// them (replace line N, append to line N). A test that runs them against an
// empty company needs only sqlCorpus(), corpusText() and applyEdits().

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sqlcorpus {

// One value to bind by name. The type held in the QVariant matters as much as the value, since it
// is what the statement is run with.
struct Param
{
    QString name; // without the colon
    QVariant value; // qint64 for Integer parameters, QDate for dates
};

// One change to one line of a statement. Neither kind adds or removes a line in the middle of the
// text, so the numbers of later edits stay valid.
struct Edit
{
    // Replace drops the stored line entirely; Append keeps it and adds the text directly behind
    // it, with no blank between.
    enum Kind { Replace, Append };
    int line; // counted from 1, as the statement files show it
    Kind kind;
    QString text;
};

// A named set of edits that belong together. They are applied in list order to the stored text,
// not to the result of another variant.
struct Variant
{
    QString name;
    QList<Edit> edits;
};

// A statement and the ways it is used. Empty `params` means that nothing is bound; empty
// `variants` means that it is used only as stored.
struct Entry
{
    QString file; // base name in tests/data/sql, without ".sql"
    QList<Param> params;
    QList<Variant> variants; // beside the statement as stored
};

inline QString dataDir()
{
    // An unset and an empty variable are treated alike: both fall through to the source tree.
    const QString fromEnv = qEnvironmentVariable("VELMORA_TEST_DATA");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Starts from the directory of this header, so tests/store leads to tests/store/../data. If
    // the compiler was given a relative path, the result is relative too and depends on the
    // working directory of the test run.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data"));
}

inline QString corpusDir()
{
    return QDir(dataDir()).filePath(QStringLiteral("sql"));
}

// The statement as stored: the file's text without its final line break.
inline QString corpusText(const QString &file)
{
    // `file` is the base name as in Entry::file; the extension is added here.
    QFile f(QDir(corpusDir()).filePath(file + QStringLiteral(".sql")));
    // A missing or unreadable file gives an empty string and no error, so a caller has to check
    // for empty text or a wrong name goes unnoticed.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    // Removes one line break at most. Without this, split() in applyEdits() would see an extra
    // empty last line; "a\nb\n" becomes "a\nb", which is two lines.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Works on a copy and returns the edited statement. Line numbers must be 1 or more, because each
// is used as an index after subtracting 1.
inline QString applyEdits(const QString &text, const QList<Edit> &edits)
{
    QStringList lines = text.split(u'\n');
    for (const Edit &e : edits) {
        while (lines.size() < e.line)
            lines << QString();
        // Edits add up: a second edit of the same line works on what the first one left, so a
        // replacement after an append discards the append.
        if (e.kind == Edit::Replace)
            lines[e.line - 1] = e.text;
        else
            lines[e.line - 1] += e.text;
    }
    // Puts back the separators that split() removed and adds none at the end, so an empty edit
    // list returns the text unchanged.
    return lines.join(u'\n');
}

// Mostly used to swap a whole clause that has a line to itself, such as ORDER BY. An empty text
// removes the clause but keeps the line, so the lines below it keep their numbers.
inline Edit replaceLine(int line, const QString &text)
{
    return { line, Edit::Replace, text };
}

// The text must bring its own leading blank where one is needed. " AND (...)" extends a condition
// that the stored line already ends with, while " WHERE (...)" starts one ahead of an ORDER BY on
// the next line.
inline Edit appendLine(int line, const QString &text)
{
    return { line, Edit::Append, text };
}

// Builds the whole list anew on each call, so a caller that loops over it should keep the result.
inline QList<Entry> sqlCorpus()
{
    using P = Param;
    // Makes an integer parameter of value 1 for statements that look up a single record. The cast
    // to qint64 keeps to the type that Param prescribes for integers.
    const auto id = [](const char *name) { return P { QString::fromLatin1(name), qint64(1) }; };
    // Shorthand for an entry with a single variant; it saves one level of braces in the table
    // below.
    const auto one = [](const char *name, QList<Edit> edits) {
        return QList<Variant> { Variant { QString::fromLatin1(name), edits } };
    };
    // Selection lines of the sales analysis wizard: the clauses follow the
    // closing parenthesis without a blank.
    const QString period
        = QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2024) AND (I.GLPeriod <= 3)");
    // These fragments start with AND and carry no blank, so that joining them gives "(I.GLPeriod
    // <= 3)AND (SalesmanID = 1)AND (CustomerID = 2)". The number differs per column, which makes a
    // mixed-up condition easy to spot in a failing statement.
    const QString salesman = QStringLiteral("AND (SalesmanID = 1)");
    const QString customer = QStringLiteral("AND (CustomerID = 2)");
    const QString itemType = QStringLiteral("AND (ItemTypeID = 3)");
    const QString item = QStringLiteral("AND (ItemID = 4)");
    const auto sales = [&](const char *file, const QString &selection) {
        return Entry { QString::fromLatin1(file), {},
            { Variant { QStringLiteral("selected"), { replaceLine(6, period + selection) } } } };
    };
    // Real QDate values, not text, so the reports are tried with the date type bound. The range
    // covers the whole of 2024.
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    // Shared by the four employee and customer time reports, whose statements therefore have to
    // use the same two parameter names.
    const QList<P> dates { P { QStringLiteral("DateFrom"), from },
        P { QStringLiteral("DateTo"), to } };

    return {
        // Ledger
        { "gl_accounts_report", {},
            { { "by name", { replaceLine(2, "ORDER BY AccountName") } },
                { "filtered",
                    { appendLine(
                        1, " WHERE (1 = 1) AND (Suspended = true) AND (AccountType = 1)") } },
                { "not suspended",
                    { appendLine(
                        1, " WHERE (1 = 1) AND (Suspended = false) AND (AccountType = 5)") } } } },
        { "gl_account_last_id", {}, {} },
        { "jv_last_line_no", { id("JVID") }, {} },
        { "jvs_post_unposted", {}, {} },
        { "gl_balances_list", {},
            { { "by name", { replaceLine(2, "ORDER BY G.AccountName, A.GLYear") } },
                { "filtered",
                    { appendLine(1, " WHERE (GLYear = 2024) AND (AccountType = 1)") } } } },
        { "gl_budget_list", {},
            { { "by name", { replaceLine(2, "ORDER BY G.AccountName, B.GLYear") } },
                { "filtered",
                    { appendLine(1, " WHERE (GLYear = 2024) AND (AccountType = 4)") } } } },
        { "year_end_unposted", { P { "GLYear", qint64(2024) } },
            { { "payable invoices", { replaceLine(1, "SELECT COUNT(*) FROM APInv") } },
                { "cheques", { replaceLine(1, "SELECT COUNT(*) FROM APCheq") } },
                { "sales invoices", { replaceLine(1, "SELECT COUNT(*) FROM ARInv") } },
                { "receipts", { replaceLine(1, "SELECT COUNT(*) FROM ARPmt") } } } },
        { "year_end_retained_earnings", {}, {} },
        { "year_end_gl_actual", { P { "GLYear", qint64(2024) } }, {} },
        { "fstmt_last_line_no", { id("StmtID") }, {} },
        { "fstmt_report_lines", { id("SelectedStmtID") }, {} },
        { "general_ledger_accounts", { P { "SelectedGLYear", qint64(2024) } }, {} },
        { "currencies_report", {}, {} },
        { "currency_last_id", {}, {} },
        { "tax_last_id", {}, {} },
        { "taxes_report", {}, {} },
        { "bank_last_id", {}, {} },
        { "bank_cheque_count", { id("BankID") }, {} },
        { "banks_report", {}, {} },
        { "bank_book_history", { id("SelectedGLAccountID") }, {} },

        // Inventory
        { "item_types_report", {}, {} },
        { "warehouse_last_id", {}, {} },
        { "warehouses_report", {}, {} },
        { "inv_adjustment_last_line_no", { id("AdjustmentID") }, {} },
        { "inv_adjustments_post_unposted", {}, {} },
        { "items_report", {},
            { { "by name", { replaceLine(2, "ORDER BY ItemDescription") } },
                { "filtered",
                    { appendLine(
                        1, " WHERE (1 = 1) AND (Suspended = false) AND (ItemTypeID = 3)") } } } },
        { "adjust_type_last_id", {}, {} },
        { "inv_receipt_last_line_no", { id("ReceiptID") }, {} },
        { "inv_receipts_post_unposted", {}, {} },
        { "inv_return_last_line_no", { id("UnReceiptID") }, {} },
        { "inv_returns_post_unposted", {}, {} },
        { "inv_totals_list", {},
            one("by name", { replaceLine(5, "ORDER BY I.ItemDescription, W.WarehouseName") }) },
        { "value_by_item_report", {},
            { { "warehouse and type",
                  { replaceLine(3, "WHERE (WarehouseID = 1) AND (ItemTypeID = 2)") } },
                { "type", { replaceLine(3, "WHERE (ItemTypeID = 2)") } } } },
        { "value_by_item_whse_report", {},
            one("type", { replaceLine(3, "WHERE (ItemTypeID = 2)") }) },
        { "value_by_type_report", {},
            one("warehouse", { replaceLine(3, "WHERE (WarehouseID = 1)") }) },
        { "value_by_type_item_report", {},
            one("warehouse", { replaceLine(3, "WHERE (WarehouseID = 1)") }) },
        { "value_by_type_item_whse_report", {}, {} },

        // Sales and receivables
        { "ar_invoice_last_line_no", { id("ARInvoiceID") }, {} },
        { "ar_invoices_post_unposted", {}, {} },
        { "ar_invoices_print", {},
            one("one invoice", { replaceLine(6, "WHERE I.ARInvoiceID = 5") }) },
        { "ar_payment_last_line_no", { id("PaymentID") }, {} },
        { "ar_payments_post_unposted", {}, {} },
        { "ar_invoices_pay_post_unposted", {}, {} },
        { "customer_invoice_count", { id("CustomerID") }, {} },
        { "customers_report", {},
            { { "by name", { replaceLine(2, "ORDER BY CustomerName") } },
                { "filtered",
                    { appendLine(1,
                          " WHERE (1 = 1) AND (SalesmanID = 1) AND (CustomerTypeID = 2) AND "
                          "(CurrencyID = 3) AND (Suspended = true)"),
                        replaceLine(2, "ORDER BY CustomerName") } } } },
        { "ar_statements_report", {},
            { { "all customers of a currency",
                  { appendLine(1, " AND (PrintStatement = True) AND (CurrencyID = 1)") } },
                { "one customer",
                    { appendLine(1, " AND (CurrencyID = 1) AND (CustomerID = 2)") } } } },
        { "ar_statements_owing_summary", {}, {} },
        { "salesmen_report", {}, {} },
        { "salesman_last_id", {}, {} },
        sales("sales_by_type_report", salesman + customer),
        sales("sales_by_type_item_report", salesman + customer + itemType),
        sales("sales_by_type_item_cust_report", salesman + itemType + item),
        sales("sales_by_customer_report", salesman + itemType + item),
        sales("sales_by_cust_type_item_report", salesman + customer + itemType),
        sales("sales_by_salesman_report", itemType + item),
        sales("sales_by_cus_type_report", salesman + itemType + item),
        sales("sales_by_cus_type_customer_report", salesman + itemType + item),
        { "sales_invoice_register_report", {},
            one("month",
                { replaceLine(
                    3, "WHERE (I.Posted = true) AND (I.GLYear = 2024) AND (I.GLPeriod = 3)") }) },
        { "sales_history_list", {},
            { { "everything chosen",
                  { replaceLine(2,
                        "FROM ARInv I LEFT OUTER JOIN ARInvDet D ON I.ARInvoiceID = D.ARInvoiceID"),
                      replaceLine(5,
                          "WHERE (I.Posted = true) AND (ItemID = 1) AND (CustomerID = 2) AND "
                          "(ItemTypeID = 3) AND (JobID > 0) AND (GLYear = 2024) AND "
                          "(GLPeriod = 3) AND (InvoiceNo = 'O''Brien; --')") } },
                { "item and time",
                    { replaceLine(
                        5, "WHERE (I.Posted = true) AND (ItemID = 1) AND (JobID > 0)") } } } },

        // Payables
        { "ap_invoice_last_line_no", { id("APInvoiceID") }, {} },
        { "ap_invoices_post_unposted", {}, {} },
        { "vendor_invoice_count", { id("VendorID") }, {} },
        { "vendors_report", {},
            { { "by name", { replaceLine(2, "ORDER BY VendorName") } },
                { "filtered",
                    { appendLine(
                        1, " WHERE (1 = 1) AND (Suspended = false) AND (CurrencyID = 2)") } } } },
        { "ap_cheque_last_line_no", { id("ChequeID") }, {} },
        { "ap_cheques_print", { id("SelectedBankID") }, {} },
        { "ap_cheques_post_unposted", {}, {} },
        { "open_payables_report", {},
            one("currency and vendor",
                { appendLine(1, " AND (CurrencyID = 1) AND (VendorID = 2)") }) },

        // Retail
        { "ar_invoice_pos_last_line_no", { id("ARInvoicePOSID") }, {} },
        { "ar_invoices_pos_post_unposted", {}, {} },
        { "ar_invoices_pos_print", {},
            one("one invoice", { replaceLine(6, "WHERE I.ARInvoicePOSID = 5") }) },
        { "ar_payment_pos_last_line_no", { id("PaymentID") }, {} },
        { "ar_payments_pos_post_unposted", {}, {} },
        { "ar_invoice_pos_pay_last_line_no", { id("ARInvoicePOSPAYID") }, {} },
        { "ar_invoices_pos_pay_post_unposted", {}, {} },
        { "buyer_invoice_count", { id("BuyerID") }, {} },
        { "buyers_report", {},
            { { "by name", { replaceLine(2, "ORDER BY BuyerName") } },
                { "filtered",
                    { appendLine(1,
                        " WHERE (1 = 1) AND (SalesmanID = 1) AND (BuyerTypeID = 2) AND "
                        "(CurrencyID = 3) AND (Suspended = false)") } } } },

        // Distributor stock
        { "un_ar_invoice_last_line_no", { id("UNARInvoiceID") }, {} },
        { "un_ar_ex_invoice_last_line_no", { id("UnARExInvoiceID") }, {} },
        { "un_ar_invoices_post_unposted", {}, {} },
        { "un_ar_ex_invoices_post_unposted", {}, {} },
        { "customer_inv_receipt_last_line_no", { id("ReceiptID") }, {} },
        { "customer_inv_receipts_post_unposted", {}, {} },
        { "customer_inv_adjustment_last_line_no", { id("AdjustmentID") }, {} },
        { "customer_inv_adjustments_post_unposted", {}, {} },
        { "customer_inv_totals_list", {},
            one("by name", { replaceLine(5, "ORDER BY I.ItemDescription, C.CustomerName") }) },
        { "customer_ar_invoice_last_line_no", { id("ARInvoiceID") }, {} },
        { "customer_ar_invoices_post_unposted", {}, {} },

        // Jobs and time
        { "job_last_task_line_no", { id("JobID") }, {} },
        { "job_report", { id("SelectedJobID") }, {} },
        { "jobs_report", {},
            { { "all jobs by due date",
                  { replaceLine(2, ""),
                      replaceLine(3, "ORDER BY J.DueDateEntered, J.DueDate, J.Priority") } },
                { "filtered",
                    { replaceLine(2,
                        " WHERE (1 = 1) AND (ProjectLeaderID = 1) AND (CustomerID = 2) AND "
                        "(Priority > 0) AND (Priority <= 10) AND (Authorized = true)") } },
                { "outstanding and filtered",
                    { appendLine(2, " AND (CustomerID = 2) AND (Authorized = false)") } } } },
        { "employee_time_summary_report", dates,
            one("employee", { appendLine(2, " AND (EmployeeID = 1)") }) },
        { "employee_time_detail_report", dates,
            one("employee", { appendLine(5, " AND (EmployeeID = 1)") }) },
        { "customer_time_summary_report", dates,
            one("customer", { appendLine(4, " AND (CustomerID = 10004)") }) },
        { "customer_time_detail_report", dates,
            one("customer", { appendLine(4, " AND (CustomerID = 10004)") }) },
        { "job_status_report", {},
            one("customer", { appendLine(9, " AND (CustomerID = 10004)") }) },
        { "employee_last_id", {}, {} },
        { "employees_report", {}, {} },
        { "task_type_last_id", {}, {} },
    };
}

} // namespace sqlcorpus
