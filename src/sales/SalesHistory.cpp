/*
 * Builds the query over posted invoice lines and works out the fields that the database does not
 * store. salesHistoryLines turns a filter into a FROM line and a WHERE line,
 * SalesHistoryRows::apply writes them over two lines of the stored text, and open or refresh then
 * reads the rows. calcFields fills in each row and takes job and task names from two hashes, so
 * loadNames has to run before the query does. The line layout of salesHistoryStoredSql is shared
 * with apply, which addresses the lines by position.
 */
#include "sales/SalesHistory.h"

#include "sales/SalesAnalysis.h"
#include "store/Field.h"
#include "store/Query.h"

namespace sales {

namespace {

    // Both FROM texts keep the aliases D and I, which the select list, the further joins and the
    // ordering refer to. This one gives no row for an invoice without lines.
    const QString kHistoryLinesFirst = QStringLiteral(
        "FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID");
    // An invoice without lines still gives one row here, with its D columns null.
    const QString kHistoryHeadersFirst = QStringLiteral(
        "FROM ARInv I LEFT OUTER JOIN ARInvDet D ON I.ARInvoiceID = D.ARInvoiceID");

    // A text as an SQL string literal: in single quotes, each quote inside doubled.
    QString quotedLiteral(const QString &text)
    {
        // A'1 becomes 'A''1', so a quote typed into the invoice number stays inside the literal.
        QString inner = text;
        inner.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + inner + QLatin1Char('\'');
    }

    // What tells the rows apart as the list reads them screen by screen: the line; from the
    // headers, an invoice without lines by its header.
    QString historyRowKey(const QString &from)
    {
        return from == kHistoryHeadersFirst ? QStringLiteral("coalesce(D.rowid, -I.rowid)")
                                            : QStringLiteral("D.rowid");
    }

} // namespace

SalesHistoryLines salesHistoryLines(const SalesHistoryFilter &f)
{
    SalesHistoryLines out;
    QStringList clauses;
    if (f.itemId > 0)
        clauses << QStringLiteral("(ItemID = %1)").arg(f.itemId);
    if (f.customerId > 0)
        clauses << QStringLiteral("(CustomerID = %1)").arg(f.customerId);
    if (f.itemTypeId > 0)
        clauses << QStringLiteral("(ItemTypeID = %1)").arg(f.itemTypeId);
    if (f.time)
        clauses << QStringLiteral("(JobID > 0)");
    // Year and month count as soon as they are present, whatever their value, while the keys above
    // count only when positive.
    if (f.year)
        clauses << QStringLiteral("(GLYear = %1)").arg(*f.year);
    if (f.period)
        clauses << QStringLiteral("(GLPeriod = %1)").arg(*f.period);
    if (!f.invoiceNo.isEmpty())
        clauses << QStringLiteral("(InvoiceNo = ") + quotedLiteral(f.invoiceNo) + QLatin1Char(')');
    out.filtered = !clauses.isEmpty();
    // Item 7 and year 2024 give "WHERE (I.Posted = true) AND (ItemID = 7) AND (GLYear = 2024)".
    // Without a filter the posted condition stands alone.
    out.where = QStringLiteral("WHERE (I.Posted = true)");
    for (const QString &c : clauses)
        out.where += QStringLiteral(" AND ") + c;
    // What narrows the headers starts from them.
    const bool headersFirst = f.customerId > 0 || f.year || f.period || !f.invoiceNo.isEmpty();
    // This must be one of the two constants unchanged, because historyRowKey tells them apart by
    // comparing the text.
    out.from = headersFirst ? kHistoryHeadersFirst : kHistoryLinesFirst;
    return out;
}

QStringList salesHistoryStoredSql()
{
    return { QStringLiteral("SELECT D.ARInvoiceID, D.Seq, D.Quantity, D.ItemID, D.UnitPrice, "
                            "D.JobID, D.TaskID, I.GLYear, I.GLPeriod, I.InvoiceDate, I.InvoiceNo, "
                            "I.CustomerID, I.ExchangeRate, It.ItemNo, It.ItemDescription, "
                            "It.ItemTypeID, C.CustomerName"),
        kHistoryLinesFirst, QStringLiteral("LEFT OUTER JOIN Item It on D.ItemID = It.ItemID"),
        QStringLiteral("LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID"),
        QStringLiteral("WHERE I.Posted = true"),
        QStringLiteral("ORDER BY I.GLYear DESC, I.GLPeriod DESC, I.InvoiceDate DESC, "
                       "I.InvoiceNo DESC, D.Seq") };
}

// query_ is only a reference and the hook holds this object's address, so the query must exist
// while this object is used and must not calculate rows once it is destroyed.
SalesHistoryRows::SalesHistoryRows(const store::DatabasePtr &db, store::Query &query)
    : db_(db)
    , query_(query)
{
    query_.setSql(salesHistoryStoredSql());
    query_.setPagedReading(historyRowKey(kHistoryLinesFirst));
    // Seven characters hold the longest month and year, as in 12/2024.
    query_.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    query_.addCalcField(QStringLiteral("ExtAmount"), store::FieldType::Currency);
    query_.addCalcField(QStringLiteral("Domestic"), store::FieldType::Currency);
    query_.addCalcField(QStringLiteral("Description"), store::FieldType::Text, 180);
    query_.addCalcField(QStringLiteral("JobName"), store::FieldType::Text, 80);
    query_.addCalcField(QStringLiteral("TaskName"), store::FieldType::Text, 100);
    query_.hooks.calcFields = [this](store::Dataset &ds) { calcFields(ds); };
}

void SalesHistoryRows::apply(const SalesHistoryLines &lines)
{
    // Positions count from 0: 1 is the FROM line and 4 the WHERE line.
    query_.setSqlLine(1, lines.from);
    query_.setSqlLine(4, lines.where);
    // The row key follows the FROM line. D.rowid alone would be null for an invoice without lines.
    query_.setPagedReading(historyRowKey(lines.from));
}

void SalesHistoryRows::open()
{
    loadNames();
    query_.open();
}

void SalesHistoryRows::refresh()
{
    loadNames();
    query_.refresh();
}

void SalesHistoryRows::loadNames()
{
    // Emptied first, so that a job or task deleted since the last read does not keep its name.
    jobs_.clear();
    tasks_.clear();
    store::Statement jobs = db_->prepare(QStringLiteral("SELECT JobID, JobName FROM Job"));
    while (jobs.step()) {
        if (!jobs.column(0).isNull())
            jobs_.insert(jobs.columnInt64(0), jobs.column(1).toString());
    }
    store::Statement tasks = db_->prepare(QStringLiteral("SELECT TaskID, TaskName FROM Task"));
    while (tasks.step()) {
        if (!tasks.column(0).isNull())
            tasks_.insert(tasks.columnInt64(0), tasks.column(1).toString());
    }
}

void SalesHistoryRows::calcFields(store::Dataset &ds)
{
    const store::Field *period = ds.fieldByName(QStringLiteral("GLPeriod"));
    const store::Field *year = ds.fieldByName(QStringLiteral("GLYear"));
    ds.fieldByName(QStringLiteral("Periodppyyyy"))
        ->setValue(period->asString() + QLatin1Char('/') + year->asString());
    const store::Field *price = ds.fieldByName(QStringLiteral("UnitPrice"));
    const store::Field *quantity = ds.fieldByName(QStringLiteral("Quantity"));
    const store::Field *rate = ds.fieldByName(QStringLiteral("ExchangeRate"));
    // A null price or quantity counts as 0. Domestic starts from this amount, already rounded to
    // cents: 3 at 2.50 gives 7.50, and at rate 8.3 that is 62.25. A null rate is passed on as 0,
    // which leaves the amount unconverted.
    const Money amount = salesLineAmount(price->isNull() ? Money() : price->asMoney(),
        quantity->isNull() ? 0.0 : quantity->asFloat());
    ds.fieldByName(QStringLiteral("ExtAmount"))->setAsMoney(amount);
    ds.fieldByName(QStringLiteral("Domestic"))
        ->setAsMoney(homeAmount(amount, rate->isNull() ? 0.0 : rate->asFloat()));
    const store::Field *job = ds.fieldByName(QStringLiteral("JobID"));
    const store::Field *task = ds.fieldByName(QStringLiteral("TaskID"));
    // A null or unknown id gives an empty name, so a billed line without a task is described by
    // its job name and a trailing " - ".
    const QString jobName = job->isNull() ? QString() : jobs_.value(job->asLargeInt());
    const QString taskName = task->isNull() ? QString() : tasks_.value(task->asLargeInt());
    ds.fieldByName(QStringLiteral("JobName"))->setValue(jobName);
    ds.fieldByName(QStringLiteral("TaskName"))->setValue(taskName);
    // A line billed from a time sheet (a job above 0, as the filter's "时间" reads it) names its
    // job and task.
    ds.fieldByName(QStringLiteral("Description"))
        ->setValue(job->isNull() || job->asLargeInt() < 1
                ? ds.fieldByName(QStringLiteral("ItemDescription"))->asString()
                : jobName + QStringLiteral(" - ") + taskName);
}

} // namespace sales
