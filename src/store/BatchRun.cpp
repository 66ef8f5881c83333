#include "store/BatchRun.h"

#include "store/Database.h"
#include "store/Transaction.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace store {

namespace {

    enum class Failure { None, Skip, Stop };

    // Kept on the connection's object, so that every run on it sees it and a
    // company opened afresh starts from the default.
    constexpr const char *batchLengthProperty = "store.batchMs";

} // namespace

void setBatchLength(Database &db, int ms)
{
    db.setProperty(batchLengthProperty, ms > 0 ? QVariant(ms) : QVariant());
}

int batchLength(const Database &db)
{
    const QVariant ms = db.property(batchLengthProperty);
    return ms.isValid() ? ms.toInt() : defaultBatchMs;
}

BatchRunResult runInBatches(Database &db, int count, const std::function<void(int index)> &work,
    const std::function<void(int done)> &progress, const BatchRunOptions &options)
{
    using Clock = std::chrono::steady_clock;
    const auto budget = std::chrono::milliseconds(options.batchMs.value_or(batchLength(db)));
    const bool yields = options.yieldAfterMs && *options.yieldAfterMs < budget.count();
    const auto yieldAfter = std::chrono::milliseconds(options.yieldAfterMs.value_or(0));
    const auto yieldCheck = std::chrono::milliseconds(std::max(options.yieldCheckMs, 1));
    BatchRunResult result;
    int next = 0; // first document not committed
    int reported = 0; // documents passed on to progress
    // After a failure at `limit`, the documents before it are done again up to
    // it, and then the failure is dealt with.
    int limit = -1;
    Failure failure = Failure::None;
    std::optional<Error> error;
    // Documents before it are done one by one, after their batch's batchEnds failed.
    int aloneUntil = -1;

    while (next < count) {
        if (limit == next) {
            if (failure == Failure::Stop) {
                result.error = std::move(error);
                result.failedIndex = next;
                break;
            }
            ++result.skipped;
            ++next;
            limit = -1;
            failure = Failure::None;
            if (progress && next > reported)
                progress(reported = next);
            continue;
        }
        const bool alone = next < aloneUntil;
        const bool together = options.batchEnds && !alone;
        const int end = limit >= 0 ? limit : alone ? aloneUntil : count;
        int i = next;
        bool inWork = false; // else beginning or committing the batch
        try {
            Transaction batch(db);
            if (options.batchBegun)
                options.batchBegun();
            if (options.batchEnds && options.batchTogether)
                options.batchTogether(together);
            const auto started = Clock::now();
            auto nextLook = started + yieldAfter;
            // Within the budget, and nobody waiting once the batch is long enough to yield.
            const auto goOn = [&] {
                const auto now = Clock::now();
                if (now - started >= budget)
                    return false;
                if (!yields || now < nextLook)
                    return true;
                nextLook = now + yieldCheck;
                return !db.othersWaitToWrite();
            };
            while (i < end && (limit >= 0 || alone || i == next || goOn())) {
                inWork = true;
                work(i);
                inWork = false;
                ++i;
                // Documents written together are past once their batch's end is.
                if (progress && i > reported && !together)
                    progress(reported = i);
            }
            if (together) {
                try {
                    options.batchEnds();
                } catch (...) {
                    // Rolled back with the batch; its documents are done again one by one.
                    aloneUntil = i;
                    continue;
                }
                while (progress && reported < i)
                    progress(++reported);
            }
            batch.commit();
        } catch (const SkipDocument &) {
            limit = i;
            failure = Failure::Skip;
            continue;
        } catch (const std::exception &e) {
            if (together && inWork) {
                // Work that wrote part of the batch together failed: done again one by one up
                // to the document that failed, which then fails (or not) in its own work.
                aloneUntil = i + 1;
                continue;
            }
            const auto *storeError = dynamic_cast<const Error *>(&e);
            error = storeError ? *storeError : Error(code::engine, QString::fromUtf8(e.what()));
            failure = Failure::Stop;
            // A batch that cannot be begun or committed is not done again.
            limit = inWork ? i : next;
            continue;
        }
        next = i;
        ++result.batches;
        if (next < count && limit < 0 && options.pauseMs > 0 && db.transactionDepth() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
    }
    // Each commit is durable in the log already; copying the log into the company file is left
    // to the checkpoint the store runs when the program is idle (Database::checkpointPages), so
    // the run is over as soon as its last batch is committed.
    result.committed = next;
    return result;
}

} // namespace store
