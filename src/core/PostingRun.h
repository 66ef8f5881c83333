#pragma once
#include "store/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Database;
}

// The run every posting shares (vouchers, receipts, returns, stock counts, and the invoices to
// come): documents posted one after the other in batched write transactions, each whole or not
// at all. A family gives only how one document is checked and written; the run decides what
// counts, what is listed and where it stops. Widget-free: the posting dialogs, the company
// generator, the benchmarks and the tests all post through it.
namespace core {

// A document left unposted, or posted with something the user should know.
struct PostingNote
{
    qint64 document = 0;
    int reason = 0; // the family's own code for why (its refusal enum as a number)
    QString text; // the line listed to the user
};

// How the posting of one document ended.
struct PostedDocument
{
    std::optional<PostingNote> refused; // left unposted
    std::optional<PostingNote> warning; // posted, with this to tell
    int rows = 0; // the movement or history rows written for it
    // The refusal was found after the document had written (a total that does not fit): its
    // writes are to be rolled back. A refusal found by the checks writes nothing and needs none,
    // which spares the run the redo of its batch.
    bool undo = false;

    static PostedDocument refusal(PostingNote why, bool undo = false)
    {
        PostedDocument d;
        d.refused = std::move(why);
        d.undo = undo;
        return d;
    }
};

// How a family checks and writes one document inside a run.
class DocumentPosting
{
public:
    virtual ~DocumentPosting() = default;

    // The run is about to take `documents` in this order (for a family that reads ahead). Throws
    // nothing.
    virtual void runBegins(const std::vector<qint64> &documents);
    // A batch's write transaction has begun: whatever was read or reserved before it may be
    // stale, another copy having written in between, or rolled back.
    virtual void batchBegun();
    // Whether post() may leave the writing of documents to the end of their batch (batchEnds());
    // only then are batchTogether() and batchEnds() called.
    virtual bool writesTogether() const;
    // After batchBegun(): whether post() may leave the writing of the batch's documents to
    // batchEnds() (true), or must write each document itself (false: the batch is done again
    // document by document after batchEnds() failed, to find the document at fault).
    virtual void batchTogether(bool together);
    // Before the batch commits, in a batch begun together: writes what post() left to the batch
    // as a whole. Throws when that fails; the run then does the batch again document by document.
    virtual void batchEnds();
    // Checks the document `document` (the run's `index`-th) and writes it whole inside the run's
    // transaction, reading it there afresh; or writes nothing and returns the refusal. Throws
    // store::Error (or any other exception) part way, the run rolling back what it wrote. May be
    // called again for a document whose batch was rolled back: the last call counts.
    virtual PostedDocument post(qint64 document, int index) = 0;
};

// A family whose check and write is one function of the company and the document.
using PostDocument = std::function<PostedDocument(store::Database &, qint64 document)>;
std::unique_ptr<DocumentPosting> postingBy(store::Database &db, PostDocument post);

// What a run did.
struct PostingResult
{
    int posted = 0; // documents posted (those posted with a warning among them)
    int rows = 0; // the rows their postings wrote
    std::vector<PostingNote> refused; // in the run's order; nothing of them written
    std::vector<PostingNote> warnings; // posted, in the run's order
    // What stopped the run part way: the documents before `failedDocument` stay posted, that one
    // is untouched and the ones after it were not tried.
    std::optional<store::Error> error;
    qint64 failedDocument = 0;
};

// Called once per document, the first time the run gets past it.
using PostingProgress = std::function<void(int done)>;

// Posts `documents` in this order through `posting`, committed in batches of about 100 ms
// (store::runInBatches), so other copies' saves never wait long and a failure or a kill leaves
// whole documents posted, never half of one. Refused documents are listed and the run goes on;
// an error ends it. Only documents whose batch committed are counted or listed: a refusal met in
// a batch that was rolled back and never committed is forgotten with it. Throws nothing.
PostingResult runPosting(store::Database &db, DocumentPosting &posting,
    const std::vector<qint64> &documents, const PostingProgress &progress = {});

} // namespace core
