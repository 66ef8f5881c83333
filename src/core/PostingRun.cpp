/*
 * Posts a list of documents through store::runInBatches, leaving the check and write of each to a
 * DocumentPosting. The per-document step files what post() returns by the document's place in the
 * list. Once the batches have ended, the committed places are added up into the result, so nothing
 * is counted while work can still be rolled back. A plain function can serve as the posting
 * through postingBy(), whose object keeps the base class's empty batch hooks.
 */
#include "core/PostingRun.h"

#include "store/BatchRun.h"
#include "store/Database.h"

namespace core {

namespace {

    class FunctionPosting final : public DocumentPosting
    {
    public:
        FunctionPosting(store::Database &db, PostDocument post)
            : db_(db)
            , post_(std::move(post))
        { }

        PostedDocument post(qint64 document, int) override { return post_(db_, document); }

    private:
        // Held by reference, so the company must outlive the posting.
        store::Database &db_;
        PostDocument post_;
    };

} // namespace

void DocumentPosting::runBegins(const std::vector<qint64> &) { }

void DocumentPosting::batchBegun() { }

bool DocumentPosting::writesTogether() const
{
    return false;
}

void DocumentPosting::batchTogether(bool) { }

void DocumentPosting::batchEnds() { }

std::unique_ptr<DocumentPosting> postingBy(store::Database &db, PostDocument post)
{
    return std::make_unique<FunctionPosting>(db, std::move(post));
}

PostingResult runPosting(store::Database &db, DocumentPosting &posting,
    const std::vector<qint64> &documents, const PostingProgress &progress)
{
    // Kept by place: a document posted again after its batch was rolled back overwrites what its
    // first try left, and the places past the last commit are never read.
    std::vector<PostedDocument> outcomes(documents.size());
    posting.runBegins(documents);
    store::BatchRunOptions options;
    options.batchBegun = [&posting] { posting.batchBegun(); };
    // Asked once, after runBegins(), so the answer holds for the whole run.
    if (posting.writesTogether()) {
        options.batchTogether = [&posting](bool together) { posting.batchTogether(together); };
        options.batchEnds = [&posting] { posting.batchEnds(); };
    }
    const store::BatchRunResult run = store::runInBatches(
        db, int(documents.size()),
        [&](int index) {
            PostedDocument &outcome = outcomes[size_t(index)];
            // Stored before the throw below, so the refusal is still there to list after the
            // document's writes are undone.
            outcome = posting.post(documents[size_t(index)], index);
            if (outcome.undo)
                throw store::SkipDocument();
        },
        progress, options);
    PostingResult result;
    // With five documents, 3 committed and the second refused, places 0 to 2 are read: posted is 2
    // and refused holds one note.
    for (int i = 0; i < run.committed; ++i) {
        PostedDocument &o = outcomes[size_t(i)];
        if (o.refused) {
            result.refused.push_back(std::move(*o.refused));
            continue;
        }
        ++result.posted;
        result.rows += o.rows;
        if (o.warning)
            result.warnings.push_back(std::move(*o.warning));
    }
    if (run.error) {
        result.error = run.error;
        // An index outside the list names no document, and failedDocument stays 0.
        if (run.failedIndex >= 0 && run.failedIndex < int(documents.size()))
            result.failedDocument = documents[size_t(run.failedIndex)];
    }
    return result;
}

} // namespace core
