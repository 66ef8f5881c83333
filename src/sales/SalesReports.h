#pragma once
#include "report/Report.h"
#include "sales/SalesAnalysis.h"
#include "store/Database.h"

#include <array>
#include <memory>
#include <vector>

namespace report {
class DatasetSource;
}
namespace store {
class Dataset;
class Field;
class Query;
} // namespace store

namespace sales {

// What the nine sales analysis reports share: a query over posted invoices whose selection line
// the wizard rewrites, the title band (title, lblPeriod, the two selection labels at the right),
// the page foot ("打印日期", "页") on A4 portrait. A report is made for one preview.
class SalesReport : public report::Report
{
public:
    ~SalesReport() override;

    SalesReportEntry entry() const { return entry_; }
    store::Query *query() const { return query_.get(); }
    // Line of the query's text (from 0) that holds the selection.
    int selectionLineIndex() const { return selectionLine_; }

    report::Label *lblPeriod = nullptr;
    report::Label *lblSelection = nullptr;
    report::Label *lblSelection2 = nullptr;
    // The month heading of the period columns; null in the register.
    report::Label *lblPeriodColumn = nullptr;

    // The month whose lines fill the period columns.
    int ReportPeriod = 0;

    void setSelectionLine(const QString &line);
    // Runs the query. Throws store::Error.
    void open();
    bool isEmpty() const;

protected:
    SalesReport(const store::DatabasePtr &db, SalesReportEntry entry, const QStringList &sql,
        int selectionLine, const QString &queryName);

    // The title band, 40 high; the selection labels only where the report offers choices.
    report::Band &addTitle(bool selectionLabels);
    void addPageFooter();

    store::DatabasePtr db_;

private:
    SalesReportEntry entry_;
    int selectionLine_;
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

// The eight month and year-to-date reports over qryARInvDet: per group, the quantity and home
// amount of the report month and of the year to date. Lines only feed the totals; the report is
// its group headers and footers.
class SalesAnalysisReport : public SalesReport
{
public:
    store::Query *qryARInvDet;

protected:
    // `selectColumns`: what the report selects after the common columns; `joins`: the three join
    // lines; `orderBy` the ORDER BY line.
    SalesAnalysisReport(const store::DatabasePtr &db, SalesReportEntry entry,
        const QString &selectColumns, const QStringList &joins, const QString &orderBy);

    struct Caption
    {
        const char *text;
        qreal x;
    };
    // The column heads: the report's captions at the left, the month and the year-to-date heads.
    void addColumnHeader(std::initializer_list<Caption> captions,
        const QString &yearToDate = QStringLiteral("-------- 年度到当日 -------"));
    // The four totals of `scope` printed on `band` at `y`: quantity and amount of the month, of
    // the year to date; items named <prefix>QuantityP, <prefix>DomesticP, <prefix>Quantity,
    // <prefix>Domestic. `shown`: when they print (always when empty).
    void addTotals(report::Band &band, const QString &prefix, report::Aggregate::Scope scope,
        qreal y, report::Condition shown = {});
    // "合计报告:" (or `caption`) and the totals of the whole report.
    void addSummary(const QString &caption = QStringLiteral("合计报告:"));
    // A footer line "类别合计:" and the like with the group's totals and short rules above them.
    void addGroupTotal(report::Band &band, const QString &prefix, const QString &caption,
        report::Aggregate::Scope scope, report::Condition shown = {});
    // The footer of a group printed only when `count` counted more than one inner group: 30 high
    // with its caption and totals, else 5 high and empty.
    void addCountedTotal(report::Band &band, const QString &prefix, const QString &caption,
        report::Aggregate::Scope scope, const report::Aggregate &count);

    report::Band *detail_ = nullptr;

    // Where the texts of a group line stand.
    static QRectF cell(qreal x, qreal width, qreal y = 0);

private:
    enum class CalcField {
        UnitPrice,
        Quantity,
        ExchangeRate,
        GLPeriod,
        Domestic,
        DomesticP,
        QuantityP,
        FirstName,
        LastName,
        FullName,
        CustomerName,
        Phone,
        CustomerNamePhone,
        Count
    };
    // Where the fields calcFields reads and writes stand in the query's field list.
    struct FieldPlaces
    {
        FieldPlaces() { places.fill(-1); }
        std::array<int, size_t(CalcField::Count)> places;
        store::Field *at(store::Dataset &ds, CalcField which, const QString &name);
    };

    void calcFields(store::Dataset &ds);

    FieldPlaces places_;
};

class TrptSalesByType : public SalesAnalysisReport
{
public:
    explicit TrptSalesByType(const store::DatabasePtr &db);
};

class TrptSalesByTypeItem : public SalesAnalysisReport
{
public:
    explicit TrptSalesByTypeItem(const store::DatabasePtr &db);
};

class TrptSalesByTypeItemCust : public SalesAnalysisReport
{
public:
    explicit TrptSalesByTypeItemCust(const store::DatabasePtr &db);
};

class TrptSalesByCustomer : public SalesAnalysisReport
{
public:
    explicit TrptSalesByCustomer(const store::DatabasePtr &db);
};

class TrptSalesByCustTypeItem : public SalesAnalysisReport
{
public:
    explicit TrptSalesByCustTypeItem(const store::DatabasePtr &db);
};

class TrptSalesBySalesman : public SalesAnalysisReport
{
public:
    explicit TrptSalesBySalesman(const store::DatabasePtr &db);
};

class TrptSalesByCusType : public SalesAnalysisReport
{
public:
    explicit TrptSalesByCusType(const store::DatabasePtr &db);
};

class TrptSalesByCusTypeCustomer : public SalesAnalysisReport
{
public:
    explicit TrptSalesByCusTypeCustomer(const store::DatabasePtr &db);
};

// The posted invoices of one month with their taxes, and one total line per tax and rate.
class TrptSalesInvoiceRegister : public SalesReport
{
public:
    explicit TrptSalesInvoiceRegister(const store::DatabasePtr &db);

    store::Query *qryARInv;
    // The tax totals of the last run, in the order the taxes were met.
    const std::vector<TaxTotal> &taxTotals() const { return taxTotals_; }

private:
    void calcFields(store::Dataset &ds);
    void addTaxes(const report::Context &ctx);
    void printTaxTotals(report::Band &summary);

    std::vector<TaxTotal> taxTotals_;
    QHash<qint64, QString> taxDescriptions_;
    std::vector<report::Label *> taxLabels_;
    qreal summaryHeight_ = 20;
};

// A new report of the entry's kind.
std::unique_ptr<SalesReport> makeSalesReport(const store::DatabasePtr &db, SalesReportEntry entry);

} // namespace sales
