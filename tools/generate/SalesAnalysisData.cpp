// What the sales analysis reports and the sales history read beyond the plain invoices: jobs with
// their tasks, and on some untaxed invoices a line billed from a time sheet (a job and a task, no
// item, hours at the task type's rate), added to the invoice's amount; and the rate of the
// customer's currency on every invoice of a foreign customer, as the invoice editor takes it over.
// No draw from the shared random source, so the later generators keep their rows.
#include "generate/Generator.h"

#include "store/Transaction.h"

#include <QHash>

namespace {

// Invoices whose customer has a job billed on them: one in nine, none of the taxed ones (one in
// five, whose tax was reckoned on their lines), so the time goes on whichever runs first.
constexpr int kTimeEvery = 9;
constexpr int kTimeAt = 5;

int generateTimeLines(generate::Context &c)
{
    const QVariant taskType
        = generate::firstValue(*c.db, QStringLiteral("SELECT min(TaskTypeID) FROM TaskType"));
    if (taskType.isNull())
        return 0;
    const QVariant rate = generate::firstValue(*c.db,
        QStringLiteral("SELECT Rate FROM TaskType WHERE TaskTypeID = %1")
            .arg(taskType.toLongLong()));
    const qint64 rateRaw = rate.isNull() ? 500000 : rate.toLongLong();

    std::vector<std::pair<qint64, qint64>> invoices; // invoice, customer
    {
        store::Statement st = c.db->prepare(
            QStringLiteral("SELECT ARInvoiceID, CustomerID FROM ARInv WHERE ARInvoiceID % %1 = %2"
                           " AND ARInvoiceID % 5 <> 1 AND CustomerID IS NOT NULL"
                           " ORDER BY ARInvoiceID")
                .arg(kTimeEvery)
                .arg(kTimeAt));
        while (st.step())
            invoices.emplace_back(st.columnInt64(0), st.columnInt64(1));
    }
    if (invoices.empty())
        return 0;

    store::Transaction tx(c.db);
    qint64 nextJob
        = generate::firstValue(*c.db, QStringLiteral("SELECT coalesce(max(JobID), 0) + 1 FROM Job"))
              .toLongLong();
    qint64 nextTask = generate::firstValue(
        *c.db, QStringLiteral("SELECT coalesce(max(TaskID), -1) + 1 FROM Task"))
                          .toLongLong();
    generate::RowWriter jobs(*c.db, QStringLiteral("Job"),
        { "JobID", "JobName", "CustomerID", "Authorized", "Completed", "Priority" });
    generate::RowWriter tasks(
        *c.db, QStringLiteral("Task"), { "TaskID", "JobID", "LineNo", "TaskName", "TaskTypeID" });
    // Each customer's job, with its two tasks.
    QHash<qint64, std::pair<qint64, qint64>> jobOf; // customer -> job, first task
    int written = 0;
    for (const auto &[invoice, customer] : invoices) {
        auto found = jobOf.constFind(customer);
        if (found == jobOf.constEnd()) {
            const qint64 job = nextJob++;
            jobs.add({ job, QStringLiteral("维护项目%1").arg(job), customer, true, false, 1 });
            tasks.add({ nextTask, job, 1, QStringLiteral("现场安装"), taskType });
            tasks.add({ nextTask + 1, job, 2, QStringLiteral("系统调试"), taskType });
            found = jobOf.insert(customer, { job, nextTask });
            nextTask += 2;
            written += 3;
        }
        const auto [job, firstTask] = *found;
        const qint64 hours = 1 + invoice % 6;
        const int seq = generate::firstValue(*c.db,
            QStringLiteral("SELECT coalesce(max(Seq), 0) + 1 FROM ARInvDet WHERE ARInvoiceID = %1")
                .arg(invoice))
                            .toInt();
        c.db->exec(QStringLiteral("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, UnitPrice,"
                                  " JobID, TaskID) VALUES (?, ?, ?, ?, ?, ?)"),
            { invoice, seq, double(hours), rateRaw, job, firstTask + invoice % 2 });
        c.db->exec(QStringLiteral("UPDATE ARInv SET InvoiceAmount = InvoiceAmount + ?,"
                                  " Owing = Owing + ? WHERE ARInvoiceID = ?"),
            { hours * rateRaw, hours * rateRaw, invoice });
        ++written;
    }
    c.db->exec(QStringLiteral("DELETE FROM JobCtl"));
    c.db->exec(QStringLiteral("INSERT INTO JobCtl (NextJobID, NextTaskID) VALUES (?, ?)"),
        { nextJob, nextTask });
    tx.commit();
    return written;
}

// The rate of the customer's currency on the invoices of foreign customers.
int generateInvoiceRates(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int changed = c.db->exec(QStringLiteral(
        "UPDATE ARInv SET ExchangeRate = (SELECT Cur.ExchangeRate FROM Customer C"
        " INNER JOIN Currency Cur ON Cur.CurrencyID = C.CurrencyID"
        " WHERE C.CustomerID = ARInv.CustomerID) WHERE EXISTS (SELECT 1 FROM Customer C"
        " INNER JOIN Currency Cur ON Cur.CurrencyID = C.CurrencyID"
        " WHERE C.CustomerID = ARInv.CustomerID AND Cur.ExchangeRate <> 1)"));
    tx.commit();
    return changed;
}

// After the invoices, before the receipts settle them.
const generate::Registration timeLines(QStringLiteral("time lines"), 51, &generateTimeLines);
const generate::Registration invoiceRates(QStringLiteral("inv rates"), 51, &generateInvoiceRates);

} // namespace
