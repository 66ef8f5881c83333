// Marking invoices printed, without the dialog: all of them or none.
#include "ARInvoicePrintFixture.h"
#include "sales/ARInvoicesPrinted.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using salestest::InvoicePrintFixture;

// Four invoices with keys 0 to 3, of which only 3 starts out printed, so a test can tell an
// invoice it marked itself from one that was marked before it began.
class PrintMarking : public InvoicePrintFixture
{
protected:
    void SetUp() override
    {
        InvoicePrintFixture::SetUp();
        addInvoice(0, QStringLiteral("10001"), false, linesOf(1));
        addInvoice(1, QStringLiteral("10002"), false, linesOf(1));
        addInvoice(2, QStringLiteral("10003"), false, linesOf(1));
        addInvoice(3, QStringLiteral("10004"), true, linesOf(1));
    }
};

TEST_F(PrintMarking, MarksExactlyTheInvoicesGivenKeyZeroIncluded)
{
    int steps = 0;
    sales::markInvoicesPrinted(*db(), { 0, 2 }, [&steps](int done) { steps = done; });
    // 3 was printed from the start and 1 was not asked for, so only 0 and 2 are new here.
    EXPECT_EQ(printedInvoices(), "0 2 3");
    EXPECT_EQ(steps, 2);
}

TEST_F(PrintMarking, AFailurePartWayLeavesEveryInvoiceAsItWas)
{
    // Throws after the first, the second and the last invoice. The last is the hardest case, since
    // every invoice has been handled by then and still none may stay marked.
    for (int failAt = 1; failAt <= 3; ++failAt) {
        SCOPED_TRACE(failAt);
        EXPECT_THROW(sales::markInvoicesPrinted(*db(), { 0, 1, 2 },
                         [failAt](int done) {
                             if (done == failAt)
                                 throw std::runtime_error("paper jam");
                         }),
            std::runtime_error);
        EXPECT_EQ(printedInvoices(), "3");
        // The exception must also close the transaction, or the next round would start inside it.
        EXPECT_EQ(db()->transactionDepth(), 0);
    }
}

TEST_F(PrintMarking, TellsPrintedUnprintedAndMissingInvoices)
{
    EXPECT_EQ(sales::invoicePrinted(*db(), 0), false);
    EXPECT_EQ(sales::invoicePrinted(*db(), 3), true);
    // A missing invoice gives no value at all, which is not the same answer as false.
    EXPECT_EQ(sales::invoicePrinted(*db(), 99), std::nullopt);
}

} // namespace
