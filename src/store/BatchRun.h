#pragma once
#include "store/Error.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace store {

class Database;

// Thrown by a document's work to leave that document out of a batched run
// and go on with the next: whatever it wrote is rolled back with it. The
// caller records why before throwing.
class SkipDocument : public std::runtime_error
{
public:
    SkipDocument()
        : std::runtime_error("document left out of the run")
    { }
};

// The batch length of runs on `db` that name none in their options: 100 ms
// (defaultBatchMs) unless set. A program that holds a company alone (one
// generating a new company) sets it much longer, so that a page that many
// documents of a run write goes to the log once rather than once per batch.
inline constexpr int defaultBatchMs = 100;
void setBatchLength(Database &db, int ms);
int batchLength(const Database &db);

struct BatchRunOptions
{
    // A batch ends once this much time went into it (at least one document
    // each), so another copy of the program waits for the write lock at most
    // about that long. Nothing: batchLength(db).
    std::optional<int> batchMs;
    // A batch that has run this long ends early when another copy waits to
    // write (Database::othersWaitToWrite, asked every yieldCheckMs after
    // that), so its save waits about this long rather than a whole batch. A
    // batch longer than batchMs never ends before it. Nothing: no early end.
    std::optional<int> yieldAfterMs = 20;
    int yieldCheckMs = 4;
    // The pause after each committed batch in which another copy waiting for
    // the write lock gets it (its busy handler polls every 2 ms at most).
    int pauseMs = 3;
    // Called when a batch's transaction has begun, before its first document: what the work read
    // ahead in an earlier transaction (or learnt from one rolled back) is not to be trusted any
    // more, since another copy may have written in between.
    std::function<void()> batchBegun;
    // For work that leaves part of its writing to the batch as a whole (set statements over
    // groups of its documents): called once the work of the batch's documents is done, before
    // the commit. When it throws (anything), or the work of a document throws anything but
    // SkipDocument in such a batch, the batch is rolled back and done again (up to that
    // document) without it, `batchTogether(false)` telling the work to write each document in
    // its own call, so that a document at fault fails in its own work and is skipped or ends
    // the run as usual; the batches after it are together again. The work may write a group
    // of documents together before the batch ends, so that the batch's length counts their
    // writing. Unset: each document's work writes it whole.
    std::function<void()> batchEnds;
    // Called after batchBegun when batchEnds is set: whether the batch begun leaves its writing
    // to batchEnds (true) or is one done again document by document (false).
    std::function<void(bool together)> batchTogether;
};

struct BatchRunResult
{
    int committed = 0; // documents [0, committed) are done and committed
    int skipped = 0; // of them, left out by SkipDocument
    int batches = 0; // write transactions committed
    // A store error (or any other exception, as code::engine) that ended the
    // run at document `failedIndex`, which is left untouched; the documents
    // before it stay committed and the ones after it were not tried.
    std::optional<Error> error;
    int failedIndex = -1;
};

// Runs documents 0 to count - 1 in order, in write transactions of about
// `batchMs` each, and commits each batch (a savepoint of the caller's
// transaction when one is open).
//
// `work(index)` writes document `index` whole or throws. Every document is
// whole after the run, also after a failure or a kill: a batch that fails at
// document k is rolled back, documents before k in it are done again and
// committed, and then k is skipped (SkipDocument) or the run ends (any other
// exception). So `work` must be repeatable: it may run again for a document
// whose writes were rolled back, and the last call for an index is the one
// that counts. Documents need no savepoint of their own, which keeps a run
// free of undo journaling for every page a document touches.
//
// `progress(done)` is called once per document, the first time the run gets
// past it (documents written together: once their batch's end is written). The run leaves its log
// to the store's idle checkpoint (see Database::checkpointPages); a caller that needs the company
// file itself up to date calls Database::flush() after it. A batch that cannot be begun (another
// copy holds the write lock past the busy timeout) or committed ends the run like a failing
// document. Throws nothing.
BatchRunResult runInBatches(Database &db, int count, const std::function<void(int index)> &work,
    const std::function<void(int done)> &progress = {}, const BatchRunOptions &options = {});

} // namespace store
