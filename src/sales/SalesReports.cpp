/*
 * Builds the grouped sales reports, each over one query on invoice lines that yields quantity and
 * home amount for one month and for the whole selection. SalesReport holds the query, title and
 * footer; SalesAnalysisReport puts the SQL together, calculates the amounts per line and offers
 * the total bands; the concrete constructors choose columns, joins, sort order and groups. Groups
 * break when their key changes, so each ORDER BY must bring equal keys together. Before open(),
 * the selection goes in through setSelectionLine and ReportPeriod is set, because calcFields
 * compares each line with it. makeSalesReport picks the class for an entry.
 */
#include "sales/SalesReports.h"

#include "core/LookUpsData.h"
#include "report/DatasetSource.h"
#include "report/Page.h"
#include "store/Field.h"
#include "store/Query.h"

namespace sales {

namespace {

    // Two forms split by the semicolon, the second for negative amounts, which stand in
    // parentheses.
    const QString kSalesAmountMask = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kSalesLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kSalesRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr qreal kSalesBodyWidth = 718;
    constexpr qreal kSalesLine = 16;

    // The four total columns: quantity and amount of the month, of the year to date.
    struct TotalColumn
    {
        // `suffix` ends the name of the printed control, `field` is the dataset field summed. They
        // are the same in the table below but serve different ends.
        const char *suffix;
        const char *field;
        qreal x;
        qreal width;
        bool money;
    };
    // The month's pair runs from 340 to 412 + 95 = 507, the year's from 520 to 592 + 110 = 702,
    // inside the body width of 718. Text in the same band as totals has to end before 340.
    constexpr TotalColumn kTotalColumns[4] = {
        { "QuantityP", "QuantityP", 340, 70, false },
        { "DomesticP", "DomesticP", 412, 95, true },
        { "Quantity", "Quantity", 520, 70, false },
        { "Domestic", "Domestic", 592, 110, true },
    };

    // Each of these constants is one line of the query text, and the place of a line matters:
    // setSelectionLine replaces one by its number.
    const QString kCommonColumns = QStringLiteral(
        "SELECT D.Quantity, D.ItemID, D.UnitPrice, I.GLYear, I.GLPeriod, I.CustomerID, "
        "I.ExchangeRate");
    const QString kFromLines = QStringLiteral(
        "FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID");
    // The joins build on one another: It must come before T of the item type, and C before the
    // customer type and the salesman, whose conditions use it.
    const QString kJoinItem = QStringLiteral("LEFT OUTER JOIN Item It on D.ItemID = It.ItemID");
    const QString kJoinItemType
        = QStringLiteral("LEFT OUTER JOIN ItemType T ON It.ItemTypeID = T.ItemTypeID");
    const QString kJoinCustomer
        = QStringLiteral("LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID");
    // The alias T is also used by kJoinItemType, so a report can take one of the two joins but not
    // both. TypeName means the customer type or the item type accordingly.
    const QString kJoinCusType
        = QStringLiteral("LEFT OUTER JOIN CusType T ON C.CustomerTypeID = T.CustomerTypeID");
    const QString kJoinSalesman
        = QStringLiteral("LEFT OUTER JOIN Salesman S ON C.SalesmanID = S.SalesmanID");
    // Stands in the text until setSelectionLine overwrites it. The line put in its place must be a
    // complete WHERE clause and can use the aliases of the joins above it.
    const QString kStoredSelection
        = QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod <= 12)");

    // The titles are indexed by the entry's value, so their order must follow the enum's.
    QString reportTitle(SalesReportEntry entry)
    {
        static const char *const titles[salesReportEntryCount]
            = { "销售额依据单据登记", "销售额依据类别", "销售额依据类别/商品",
                  "销售额依据类别/商品/客户", "销售额依据客户", "销售额依据客户/类别/商品",
                  "销售额依据业务员", "销售额依据客户类型", "销售额依据客户类型/客户" };
        return QString::fromUtf8(titles[int(entry)]);
    }

    // Lines of no item type are time billed from time sheets: "Time" for the type, "Jobs" for
    // the item. A type key of 0 is a real type.
    bool timeLine(const report::Context &ctx)
    {
        // ItemTypeID comes through left joins: a line whose ItemID finds no item has none. A
        // report using this test must have ItemTypeID among its columns.
        return ctx.field(QStringLiteral("ItemTypeID")).isNull();
    }

    // The name is copied into the expression, which runs at printing, long after this call has
    // returned.
    report::Expr typeNameOrTime(const char *nameField)
    {
        const QString name = QString::fromLatin1(nameField);
        return [name](const report::Context &ctx) -> QVariant {
            return timeLine(ctx) ? QStringLiteral("Time") : ctx.field(name).toString();
        };
    }

    // Needs both ItemTypeID and ItemDescription in the report's SELECT.
    report::Expr descriptionOrJobs()
    {
        return [](const report::Context &ctx) -> QVariant {
            return timeLine(ctx) ? QStringLiteral("Jobs")
                                 : ctx.field(QStringLiteral("ItemDescription")).toString();
        };
    }

    // A group key. The group ends when the value differs from the line before, so unsorted lines
    // would print the same key several times.
    report::Expr keyOf(const char *field)
    {
        return report::fieldExpr(QString::fromLatin1(field));
    }

} // namespace

// ---- SalesReport

SalesReport::SalesReport(const store::DatabasePtr &db, SalesReportEntry entry,
    const QStringList &sql, int selectionLine, const QString &queryName)
    : db_(db)
    , entry_(entry)
    , selectionLine_(selectionLine)
    , query_(std::make_unique<store::Query>(db))
{
    title = reportTitle(entry);
    query_->setObjectName(queryName);
    query_->setSql(sql);
    // The report reads every line once, front to back: in long blocks.
    query_->setBlockSize(1024);
    // The report base gets only a pointer; the source and the query stay owned here and have to
    // last as long as the report prints.
    rows_ = std::make_unique<report::DatasetSource>(*query_);
    setSource(rows_.get());
    font = report::reportFont(8);
    orientation = QPageLayout::Portrait;
}

SalesReport::~SalesReport() = default;

// Overwrites the line numbered by the constructor's selectionLine; a second call replaces the
// first selection and does not add to it. Call it before open(), which runs the text.
void SalesReport::setSelectionLine(const QString &line)
{
    query_->setSqlLine(selectionLine_, line);
}

void SalesReport::open()
{
    query_->open();
}

bool SalesReport::isEmpty() const
{
    return query_->isEmpty();
}

// The period and selection labels start empty and are kept as members, to be filled before
// printing. Without `selectionLabels` the two selection labels are not made and their pointers are
// not set here. lblSelection2 stands above lblSelection, both ending at the right edge.
report::Band &SalesReport::addTitle(bool selectionLabels)
{
    report::Band &band = addBand(report::BandType::Title, 40);
    band.addLabel(title, QRectF(0, 0, 360, 20))
        .bold()
        .pointSize(12)
        .named(QStringLiteral("lblTitle"));
    lblPeriod = &band.addLabel(QString(), QRectF(0, 22, 200, kSalesLine));
    lblPeriod->named(QStringLiteral("lblPeriod"));
    if (selectionLabels) {
        lblSelection = &band.addLabel(QString(), QRectF(kSalesBodyWidth - 420, 19, 420, 14));
        lblSelection->aligned(kSalesRight).named(QStringLiteral("lblSelection"));
        lblSelection2 = &band.addLabel(QString(), QRectF(kSalesBodyWidth - 420, 0, 420, 14));
        lblSelection2->aligned(kSalesRight).named(QStringLiteral("lblSelection2"));
    }
    return band;
}

// The page number is laid out from the right edge: the caption takes 638 to 668, the number 670 to
// 718.
void SalesReport::addPageFooter()
{
    report::Band &band = addBand(report::BandType::PageFooter, 24);
    band.addLine(QLineF(0, 2, kSalesBodyWidth, 2), 0.5);
    band.addLabel(QStringLiteral("打印日期"), QRectF(0, 6, 50, kSalesLine))
        .named(QStringLiteral("lblPrintDateCaption"));
    band.addSystem(report::SystemValue::PrintDateTime, QRectF(52, 6, 200, kSalesLine))
        .named(QStringLiteral("lblPrintDate"));
    band.addLabel(QStringLiteral("页"), QRectF(kSalesBodyWidth - 80, 6, 30, kSalesLine))
        .aligned(kSalesRight)
        .named(QStringLiteral("lblPageCaption"));
    band.addSystem(report::SystemValue::PageNumber, QRectF(kSalesBodyWidth - 48, 6, 48, kSalesLine))
        .aligned(kSalesRight)
        .named(QStringLiteral("lblPage"));
}

// ---- SalesAnalysisReport

SalesAnalysisReport::SalesAnalysisReport(const store::DatabasePtr &db, SalesReportEntry entry,
    const QString &selectColumns, const QStringList &joins, const QString &orderBy)
    : SalesReport(db, entry,
        QStringList { kCommonColumns + QStringLiteral(", ") + selectColumns, kFromLines } + joins
            + QStringList { kStoredSelection, orderBy },
        5, QStringLiteral("qryARInvDet"))
{
    qryARInvDet = query();
    // These calculated fields and the query's own Quantity are what kTotalColumns sums; their
    // names must match that table.
    qryARInvDet->addCalcField(QStringLiteral("Domestic"), store::FieldType::Currency);
    qryARInvDet->addCalcField(QStringLiteral("DomesticP"), store::FieldType::Currency);
    qryARInvDet->addCalcField(QStringLiteral("QuantityP"), store::FieldType::Float);
    // The extra fields exist only for the entries whose SELECT brings the parts they are made of.
    // calcFields tests the same entries, so the two places change together.
    if (entry == SalesReportEntry::BySalesman) {
        qryARInvDet->setFieldType(QStringLiteral("UpperFullName"), store::FieldType::Text, 60);
        qryARInvDet->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    }
    if (entry == SalesReportEntry::ByCustTypeItem)
        qryARInvDet->addCalcField(QStringLiteral("CustomerNamePhone"), store::FieldType::Text, 63);
    // Runs for the lines as the query reads them, not now, so it sees the ReportPeriod set after
    // construction. It holds `this`; the report must stay where it is while the query is in use.
    qryARInvDet->hooks.calcFields = [this](store::Dataset &ds) { calcFields(ds); };

    addTitle(true);
    addPageFooter();
    // Of height 0: single lines are not printed, but each one passes this band and is added to the
    // sums there. It has to exist before addTotals is called.
    detail_ = &addBand(report::BandType::Detail, 0);
}

// Keeps each field's place in the list and checks it by name at each use. A negative place, one
// past the end or one with another name there is looked up again, so a changed field list costs a
// search and does not give the wrong field.
store::Field *SalesAnalysisReport::FieldPlaces::at(
    store::Dataset &ds, CalcField which, const QString &name)
{
    // Each of the 200,000 lines of a year asks for these: their places are found once.
    int &place = places[size_t(which)];
    const QList<store::Field *> &fields = ds.fields();
    if (place < 0 || place >= fields.size() || fields[place]->name() != name)
        place = int(fields.indexOf(ds.fieldByName(name)));
    return fields[place];
}

// Works out one line's home amount and splits off the month. With ReportPeriod 3, a line of period
// 2 and quantity 4 counts 4 in Quantity and 0 in QuantityP; a line of period 3 counts 4 in both.
// The same goes for Domestic and DomesticP.
void SalesAnalysisReport::calcFields(store::Dataset &ds)
{
    // In the order of CalcField, whose values index this list; a new field goes into both at the
    // same place.
    static const QString names[] = { QStringLiteral("UnitPrice"), QStringLiteral("Quantity"),
        QStringLiteral("ExchangeRate"), QStringLiteral("GLPeriod"), QStringLiteral("Domestic"),
        QStringLiteral("DomesticP"), QStringLiteral("QuantityP"), QStringLiteral("FirstName"),
        QStringLiteral("LastName"), QStringLiteral("FullName"), QStringLiteral("CustomerName"),
        QStringLiteral("Phone"), QStringLiteral("CustomerNamePhone") };
    // A field is looked up only when asked for, so the name and phone fields may be absent from
    // reports that do not reach the branches below.
    const auto field = [&](CalcField which) { return places_.at(ds, which, names[int(which)]); };
    const store::Field *price = field(CalcField::UnitPrice);
    const store::Field *quantity = field(CalcField::Quantity);
    const store::Field *rate = field(CalcField::ExchangeRate);
    const store::Field *period = field(CalcField::GLPeriod);
    // Missing numbers count as 0 here and in the next two steps, so a line without price, quantity
    // or rate still gets a value in each calculated field.
    const double qty = quantity->isNull() ? 0.0 : quantity->asFloat();
    const Money amount = salesLineAmount(price->isNull() ? Money() : price->asMoney(), qty);
    const Money domestic = homeAmount(amount, rate->isNull() ? 0.0 : rate->asFloat());
    // The invoice is left-joined, so the period can be null; such a line belongs to no month.
    const bool inMonth = !period->isNull() && period->asInteger() == ReportPeriod;
    field(CalcField::Domestic)->setAsMoney(domestic);
    field(CalcField::DomesticP)->setAsMoney(inMonth ? domestic : Money());
    field(CalcField::QuantityP)->setValue(inMonth ? qty : 0.0);
    // FullName is what gets printed; the SQL's UpperFullName serves only to sort without regard to
    // case.
    if (entry() == SalesReportEntry::BySalesman)
        field(CalcField::FullName)
            ->setValue(core::TdmLookUps::fullName(
                field(CalcField::FirstName)->asString(), field(CalcField::LastName)->asString()));
    // Three blanks part name and phone. A customer without a phone keeps them at the end, where
    // they do not show.
    if (entry() == SalesReportEntry::ByCustTypeItem)
        field(CalcField::CustomerNamePhone)
            ->setValue(field(CalcField::CustomerName)->asString() + QStringLiteral("   ")
                + field(CalcField::Phone)->asString());
}

// The cells share one height, so a caller gives only left edge, width and top.
QRectF SalesAnalysisReport::cell(qreal x, qreal width, qreal y)
{
    return QRectF(x, y, width, kSalesLine);
}

// Two rows: above, a heading centered over each pair of total columns; below, at 16, the captions.
// The captions' left edges should match the cells of the report's bands, as nothing ties them
// together.
void SalesAnalysisReport::addColumnHeader(
    std::initializer_list<Caption> captions, const QString &yearToDate)
{
    report::Band &band = addBand(report::BandType::ColumnHeader, 36);
    for (const Caption &c : captions) {
        const QString text = QString::fromUtf8(c.text);
        band.addLabel(text, cell(c.x, 120, 16)).bold();
    }
    // Spans the month's two columns, 412 + 95 - 340 = 167 wide. It starts empty, because the month
    // is not known when the report is made.
    lblPeriodColumn = &band.addLabel(QString(),
        QRectF(kTotalColumns[0].x, 0,
            kTotalColumns[1].x + kTotalColumns[1].width - kTotalColumns[0].x, kSalesLine));
    lblPeriodColumn->aligned(Qt::AlignCenter).named(QStringLiteral("lblPeriodColumn"));
    band.addLabel(yearToDate,
            QRectF(kTotalColumns[2].x, 0,
                kTotalColumns[3].x + kTotalColumns[3].width - kTotalColumns[2].x, kSalesLine))
        .aligned(Qt::AlignCenter)
        .named(QStringLiteral("lblYearToDate"));
    for (const TotalColumn &t : kTotalColumns) {
        band.addLabel(
                t.money ? QStringLiteral("金额") : QStringLiteral("数量"), cell(t.x, t.width, 16))
            .aligned(kSalesRight)
            .bold();
    }
    band.addLine(QLineF(0, 34, kSalesBodyWidth, 34), 0.5);
}

// Adds the four sums to a band. They collect at detail_, line by line, and `scope` decides when
// they begin again. Control names are prefix and suffix together, "Item" giving "ItemQuantityP",
// so a report needs a different prefix for each call.
void SalesAnalysisReport::addTotals(report::Band &band, const QString &prefix,
    report::Aggregate::Scope scope, qreal y, report::Condition shown)
{
    for (const TotalColumn &t : kTotalColumns) {
        const report::Aggregate &sum
            = addSum(report::fieldExpr(QString::fromLatin1(t.field)), *detail_, scope);
        // Quantities get an empty mask, amounts the money mask.
        report::AggregateText &text
            = band.addAggregate(sum, cell(t.x, t.width, y), t.money ? kSalesAmountMask : QString());
        text.aligned(kSalesRight).named(prefix + QString::fromLatin1(t.suffix));
        // An empty condition means the text is printed each time.
        if (shown)
            text.when(shown);
    }
}

// Sums over the whole report, so they do not begin again with a group. The figures start at 6 to
// clear the rule at 2.
void SalesAnalysisReport::addSummary(const QString &caption)
{
    report::Band &band = addBand(report::BandType::Summary, 26);
    band.addLine(QLineF(0, 2, kSalesBodyWidth, 2), 0.5);
    band.addLabel(caption, cell(0, 200, 6)).bold().named(QStringLiteral("lblSummary"));
    addTotals(band, QStringLiteral("Summary"), report::Aggregate::wholeReport(), 6);
}

// A short rule over each column, 60 wide and ending at the column's right edge (350 to 410 for the
// first), then caption and sums. `shown` governs all three alike; otherwise a hidden total would
// leave its rules behind. The text reaches down to 8 + 16 = 24, so the band needs at least that
// height.
void SalesAnalysisReport::addGroupTotal(report::Band &band, const QString &prefix,
    const QString &caption, report::Aggregate::Scope scope, report::Condition shown)
{
    for (const TotalColumn &t : kTotalColumns) {
        report::Line &rule = band.addLine(QLineF(t.x + t.width - 60, 3, t.x + t.width, 3), 0.5);
        if (shown)
            rule.when(shown);
    }
    report::Label &label = band.addLabel(caption, cell(120, 200, 8));
    label.named(QStringLiteral("lbl") + prefix);
    if (shown)
        label.when(shown);
    addTotals(band, prefix, scope, 8, shown);
}

// A group total that appears only when the group had more than one member, since for a single one
// it would repeat the line above. `count` must count the members within the same group as `scope`.
void SalesAnalysisReport::addCountedTotal(report::Band &band, const QString &prefix,
    const QString &caption, report::Aggregate::Scope scope, const report::Aggregate &count)
{
    // Taken as a pointer so that the conditions read the count as it stands at printing, not as it
    // is now.
    const report::Aggregate *counted = &count;
    const report::Condition several
        = [counted](const report::Context &) { return counted->count() > 1; };
    band.height = 5;
    // Sets the height both ways each time, because the band keeps what the last group left: after
    // a group of three at 30, a group of one must shrink it to 5 again.
    band.beforePrint = [counted](report::Band &b, const report::Context &) {
        b.height = counted->count() > 1 ? 30 : 5;
    };
    addGroupTotal(band, prefix, caption, scope, several);
}

// ---- The eight reports

TrptSalesByType::TrptSalesByType(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByType,
        QStringLiteral("It.ItemTypeID, T.TypeName, C.SalesmanID"),
        { kJoinItem, kJoinItemType, kJoinCustomer },
        QStringLiteral("ORDER BY T.TypeName, It.ItemTypeID"))
{
    addColumnHeader({ { "商品类别", 0 } });
    // Header 0, footer one line: a type prints when its sums are complete. The sort puts
    // ItemTypeID after TypeName, so two types of the same name stay in separate groups and do not
    // mix.
    report::Group &type = addGroup(keyOf("ItemTypeID"), 0, kSalesLine + 2);
    type.footer.addExpr(typeNameOrTime("TypeName"), cell(0, 300, 1))
        .named(QStringLiteral("TypeName"));
    addTotals(type.footer, QStringLiteral("ItemType"), report::Aggregate::perGroup(type), 1);
    addSummary();
}

TrptSalesByTypeItem::TrptSalesByTypeItem(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByTypeItem,
        QStringLiteral("It.ItemNo, It.ItemDescription, It.ItemTypeID, T.TypeName, C.SalesmanID"),
        { kJoinItem, kJoinItemType, kJoinCustomer },
        QStringLiteral("ORDER BY T.TypeName, It.ItemTypeID, It.ItemNo, D.ItemID"))
{
    addColumnHeader({ { "商品编号", 0 }, { "商品名称", 100 } });
    // Groups nest in the order they are added: type outside, items inside, as in the ORDER BY.
    report::Group &type = addGroup(keyOf("ItemTypeID"), kSalesLine + 4, 30);
    type.header.addExpr(typeNameOrTime("TypeName"), cell(0, 300, 3))
        .bold()
        .named(QStringLiteral("TypeName"));
    // An item is a single printed line, its footer, with the sums of all its invoice lines.
    report::Group &item = addGroup(keyOf("ItemID"), 0, kSalesLine + 2);
    item.footer.addField(QStringLiteral("ItemNo"), cell(0, 98, 1)).named(QStringLiteral("ItemNo"));
    item.footer.addExpr(descriptionOrJobs(), cell(100, 235, 1))
        .named(QStringLiteral("ItemDescription"));
    addTotals(item.footer, QStringLiteral("Item"), report::Aggregate::perGroup(item), 1);
    // Without a condition, so the type total is printed even for a type with one item.
    addGroupTotal(type.footer, QStringLiteral("ItemTypeTotal"), QStringLiteral("类别合计:"),
        report::Aggregate::perGroup(type));
    addSummary(QStringLiteral("报告合计:"));
}

TrptSalesByTypeItemCust::TrptSalesByTypeItemCust(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByTypeItemCust,
        QStringLiteral("It.ItemNo, It.ItemDescription, It.ItemTypeID, T.TypeName, C.CustomerNo, "
                       "C.CustomerName, C.SalesmanID"),
        { kJoinItem, kJoinItemType, kJoinCustomer },
        QStringLiteral("ORDER BY T.TypeName, It.ItemTypeID, It.ItemNo, D.ItemID, "
                       "C.CustomerName, I.CustomerID"))
{
    addColumnHeader(
        { { "商品", 0 }, { "客户", 120 } }, QStringLiteral("--------年度到当日 -------"));
    report::Group &type = addGroup(keyOf("ItemTypeID"), kSalesLine + 4, 30);
    type.header.addExpr(typeNameOrTime("TypeName"), cell(0, 300, 3))
        .bold()
        .named(QStringLiteral("TypeName"));
    // Here the item has a heading of its own and the customers below it are the printed lines. The
    // footer's 5 is only the starting height; addCountedTotal changes it at printing.
    report::Group &item = addGroup(keyOf("ItemID"), kSalesLine + 2, 5);
    item.header.addField(QStringLiteral("ItemNo"), cell(0, 98, 1)).named(QStringLiteral("ItemNo"));
    item.header.addExpr(descriptionOrJobs(), cell(100, 235, 1))
        .named(QStringLiteral("ItemDescription"));
    report::Group &customer = addGroup(keyOf("CustomerID"), 0, kSalesLine + 2);
    customer.footer.addField(QStringLiteral("CustomerNo"), cell(20, 98, 1))
        .named(QStringLiteral("CustomerNo"));
    customer.footer.addField(QStringLiteral("CustomerName"), cell(120, 215, 1))
        .named(QStringLiteral("CustomerName"));
    addTotals(
        customer.footer, QStringLiteral("Customer"), report::Aggregate::perGroup(customer), 1);
    // CustomerCount: the customers printed under the current item.
    const report::Aggregate &customerCount
        = addCount(customer.footer, report::Aggregate::perGroup(item));
    // The customers' footers come before their item's footer, so the count is complete when this
    // total asks for it. One customer leaves a gap of 5, two or more print the total.
    addCountedTotal(item.footer, QStringLiteral("ItemTotal"), QStringLiteral("商品合计:"),
        report::Aggregate::perGroup(item), customerCount);
    addGroupTotal(type.footer, QStringLiteral("ItemTypeTotal"), QStringLiteral("类别合计:"),
        report::Aggregate::perGroup(type));
    addSummary();
}

TrptSalesByCustomer::TrptSalesByCustomer(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByCustomer,
        QStringLiteral("It.ItemTypeID, C.CustomerNo, C.CustomerName, C.SalesmanID"),
        { kJoinItem, kJoinItemType, kJoinCustomer },
        QStringLiteral("ORDER BY C.CustomerName, I.CustomerID"))
{
    addColumnHeader({ { "客户", 0 } });
    report::Group &customer = addGroup(keyOf("CustomerID"), 0, kSalesLine + 2);
    customer.footer.addField(QStringLiteral("CustomerNo"), cell(0, 78, 1))
        .named(QStringLiteral("CustomerNo"));
    customer.footer.addField(QStringLiteral("CustomerName"), cell(80, 255, 1))
        .named(QStringLiteral("CustomerName"));
    addTotals(
        customer.footer, QStringLiteral("Customer"), report::Aggregate::perGroup(customer), 1);
    addSummary();
}

TrptSalesByCustTypeItem::TrptSalesByCustTypeItem(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByCustTypeItem,
        QStringLiteral("It.ItemNo, It.ItemDescription, It.ItemTypeID, T.TypeName, C.CustomerNo, "
                       "C.CustomerName, C.Phone, C.SalesmanID"),
        { kJoinItem, kJoinItemType, kJoinCustomer },
        QStringLiteral("ORDER BY C.CustomerName, I.CustomerID, T.TypeName, It.ItemTypeID, "
                       "It.ItemNo, D.ItemID"))
{
    addColumnHeader({ { "类别", 0 }, { "商品编号", 110 }, { "摘要", 200 } });
    report::Group &customer = addGroup(keyOf("CustomerID"), kSalesLine + 4, 30);
    customer.header.addField(QStringLiteral("CustomerNo"), cell(0, 78, 3))
        .bold()
        .named(QStringLiteral("CustomerNo"));
    // This header carries no totals, so the text may run on to 410, across the first total column.
    customer.header.addField(QStringLiteral("CustomerNamePhone"), cell(80, 330, 3))
        .bold()
        .named(QStringLiteral("CustomerNamePhone"));
    // No heading: the type's name stands in the first column of its first item line, and the
    // footer is left to addCountedTotal.
    report::Group &type = addGroup(keyOf("ItemTypeID"), 0, 5);
    report::Group &item = addGroup(keyOf("ItemID"), 0, kSalesLine + 2);
    // ItemCount: the items printed under the current type; the type's name stands on its first.
    const report::Aggregate &itemCount = addCount(item.footer, report::Aggregate::perGroup(type));
    const report::Aggregate *counted = &itemCount;
    // An item is counted after its line is printed. The first item of a type sees 0 and shows the
    // type's name, the second sees 1 and leaves the column blank.
    item.footer.addExpr(typeNameOrTime("TypeName"), cell(0, 108, 1))
        .when([counted](const report::Context &) { return counted->count() <= 0; })
        .named(QStringLiteral("TypeName"));
    item.footer.addField(QStringLiteral("ItemNo"), cell(110, 88, 1))
        .named(QStringLiteral("ItemNo"));
    item.footer.addField(QStringLiteral("ItemDescription"), cell(200, 138, 1))
        .named(QStringLiteral("ItemDescription"));
    addTotals(item.footer, QStringLiteral("Item"), report::Aggregate::perGroup(item), 1);
    // The same count, read after the last item: with two items it is 2 and the total prints, with
    // one it stays hidden.
    addCountedTotal(type.footer, QStringLiteral("ItemTypeTotal"), QStringLiteral("类别合计:"),
        report::Aggregate::perGroup(type), itemCount);
    // The customer's total has no condition and closes each customer, even one with a single item.
    addGroupTotal(customer.footer, QStringLiteral("CustomerTotal"), QStringLiteral("客户合计:"),
        report::Aggregate::perGroup(customer));
    addSummary();
}

TrptSalesBySalesman::TrptSalesBySalesman(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::BySalesman,
        QStringLiteral("It.ItemTypeID, C.SalesmanID, S.FirstName, S.LastName, "
                       "UPPER(S.FirstName + S.LastName) UpperFullName"),
        { kJoinItem, kJoinCustomer, kJoinSalesman },
        QStringLiteral("ORDER BY UpperFullName, C.SalesmanID"))
{
    addColumnHeader({ { "业务员", 0 } });
    // Grouped by key and not by name, so two salesmen of the same name get a line each; the sort
    // has SalesmanID after the name for that reason.
    report::Group &salesman = addGroup(keyOf("SalesmanID"), 0, kSalesLine + 2);
    salesman.footer.addField(QStringLiteral("FullName"), cell(0, 330, 1))
        .named(QStringLiteral("FullName"));
    addTotals(
        salesman.footer, QStringLiteral("Salesman"), report::Aggregate::perGroup(salesman), 1);
    addSummary();
}

TrptSalesByCusType::TrptSalesByCusType(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByCusType,
        QStringLiteral("It.ItemTypeID, C.SalesmanID, C.CustomerTypeID, T.TypeName"),
        { kJoinItem, kJoinCustomer, kJoinCusType },
        QStringLiteral("ORDER BY T.TypeName, C.CustomerTypeID"))
{
    addColumnHeader({ { "客户类别", 0 } });
    // TypeName is the customer type's here, since this query joins CusType as T. ItemTypeID is
    // selected but plays no part in the grouping.
    report::Group &type = addGroup(keyOf("CustomerTypeID"), 0, kSalesLine + 2);
    type.footer.addField(QStringLiteral("TypeName"), cell(0, 330, 1))
        .named(QStringLiteral("TypeName"));
    addTotals(type.footer, QStringLiteral("CustomerType"), report::Aggregate::perGroup(type), 1);
    addSummary();
}

TrptSalesByCusTypeCustomer::TrptSalesByCusTypeCustomer(const store::DatabasePtr &db)
    : SalesAnalysisReport(db, SalesReportEntry::ByCusTypeCustomer,
        QStringLiteral("It.ItemTypeID, C.CustomerName, C.CustomerNo, C.SalesmanID, "
                       "C.CustomerTypeID, T.TypeName"),
        { kJoinItem, kJoinCustomer, kJoinCusType },
        QStringLiteral("ORDER BY T.TypeName, C.CustomerTypeID, C.CustomerName, I.CustomerID"))
{
    addColumnHeader({ { "客户", 0 } });
    // The sort runs type name, type key, customer name, customer key. Each group key follows its
    // name, so equal names do not split or merge groups at either level.
    report::Group &type = addGroup(keyOf("CustomerTypeID"), kSalesLine + 4, 30);
    type.header.addField(QStringLiteral("TypeName"), cell(0, 330, 3))
        .bold()
        .named(QStringLiteral("TypeName"));
    report::Group &customer = addGroup(keyOf("CustomerID"), 0, kSalesLine + 2);
    // Set in by 20 under the type's heading, and ending at 335, before the first total column.
    customer.footer.addField(QStringLiteral("CustomerNo"), cell(20, 78, 1))
        .named(QStringLiteral("CustomerNo"));
    customer.footer.addField(QStringLiteral("CustomerName"), cell(100, 235, 1))
        .named(QStringLiteral("CustomerName"));
    addTotals(
        customer.footer, QStringLiteral("Customer"), report::Aggregate::perGroup(customer), 1);
    // Printed for each customer type, also when it has only one customer.
    addGroupTotal(type.footer, QStringLiteral("CustomerTypeTotal"), QStringLiteral("类别合计:"),
        report::Aggregate::perGroup(type));
    addSummary();
}

// The caller owns the report, which is laid out but not yet open: selection, period and labels are
// still to be set. A new entry needs a case here and a title in reportTitle.
std::unique_ptr<SalesReport> makeSalesReport(const store::DatabasePtr &db, SalesReportEntry entry)
{
    switch (entry) {
    case SalesReportEntry::InvoiceRegister:
        return std::make_unique<TrptSalesInvoiceRegister>(db);
    case SalesReportEntry::ByType:
        return std::make_unique<TrptSalesByType>(db);
    case SalesReportEntry::ByTypeItem:
        return std::make_unique<TrptSalesByTypeItem>(db);
    case SalesReportEntry::ByTypeItemCust:
        return std::make_unique<TrptSalesByTypeItemCust>(db);
    case SalesReportEntry::ByCustomer:
        return std::make_unique<TrptSalesByCustomer>(db);
    case SalesReportEntry::ByCustTypeItem:
        return std::make_unique<TrptSalesByCustTypeItem>(db);
    case SalesReportEntry::BySalesman:
        return std::make_unique<TrptSalesBySalesman>(db);
    case SalesReportEntry::ByCusType:
        return std::make_unique<TrptSalesByCusType>(db);
    case SalesReportEntry::ByCusTypeCustomer:
        return std::make_unique<TrptSalesByCusTypeCustomer>(db);
    }
    // Reached only with a value that is none of the entries above; the caller then gets null.
    return nullptr;
}

} // namespace sales
