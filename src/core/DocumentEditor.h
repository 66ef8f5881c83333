#pragma once
#include "base/Money.h"
#include "core/ContextWindow.h"
#include "core/DocumentLines.h"
#include "core/PostingPeriod.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbEdit;
class DbLookupCombo;
class DbGrid;
} // namespace ui

namespace core {

class ModuleContext;
struct ListAtRecord;

// What one family of documents (sales invoices, receipts, cheques, vouchers, ...) tells the
// document editor frame: its tables and fields, its texts. The names are those of the family's
// tables; the frame's components are named after them (tblARInv, tblARInvDet, dsARInv, ...).
struct DocumentFamily
{
    QString formName; // "frmARInvoice"; later copies are frmARInvoice_1, ...
    QString caption; // "销售单据": an existing document shows it, a space and its number
    QString newCaption; // "新销售单据": a new document until it has a number and a party

    QString headerTable; // "ARInv"
    QString keyField; // the document's key in both tables ("ARInvoiceID")
    QString numberField; // "InvoiceNo"
    QString partyField; // a new document's caption waits for it as well ("CustomerID")
    QString amountField; // the header total the lines keep ("InvoiceAmount"); empty: none
    QString yearField = QStringLiteral("GLYear");
    QString periodField = QStringLiteral("GLPeriod");
    QString postedField = QStringLiteral("Posted");

    // The line table, the snapshot's fields in restore order, and the line field the header
    // total adds up (empty: the family computes lineAmount() itself).
    LineTable lines;
    QString lineAmountField;
    // OK sets the header total to the sum of the stored lines' amounts (lineAmount()) before it
    // stores the header, in the transaction that stores it: lines another editor of the same
    // document stored meanwhile count too, so the total never goes stale.
    bool totalFromStoredLines = false;

    PostingPeriodTexts periodTexts = PostingPeriodTexts::documentFrame();
    // The year box shows four digits and takes two.
    bool twoDigitYear = true;
    // Storing the header meets a key violation; empty: the store's own error is shown (a family
    // without a unique number).
    QString numberExistsText = QStringLiteral("单据编号已经存在");
    // The document list positioned on the document after OK (core::DocumentList); empty: none.
    QString listFormName;
    // The label before the period and year boxes of the header's first line.
    QString periodLabel = QStringLiteral("会计期间:");

    // A header field the document cannot be stored without: refused after the family's checks
    // with requiredFieldText(name), the focus on the box named `box`.
    struct RequiredField
    {
        QString field; // "GLYear"
        QString name; // the name the refusal gives it: "Year of Period"
        QString box; // the object name of the box that takes the focus: "editGLYear"
    };
    QList<RequiredField> requiredFields;
};

// "Field '<name>' must have a value": the refusal of an empty required field, one wording for
// every family.
QString requiredFieldText(const QString &name);

// How a family names its party (customer, vendor, buyer) and where the parties are.
struct PartyWords
{
    QString table; // "Customer"
    QString keyField; // "CustomerID", in the party table and the document's header
    QString numberField; // "CustomerNo"
    QString nameField; // "CustomerName"
    QString suspendedField = QStringLiteral("Suspended");
    QString numberWord; // "客户编号": "客户编号 '<typed>' 未找到"
    QString partyWord; // "客户": "客户未找到", "客户 '<no>: <name>' 已经暂停"
    // What follows the party's number and name when a suspended one is chosen by key.
    QString suspendedText = QStringLiteral(" 已经暂停");
    // What follows "<numberWord> '<typed>'" when a suspended party's number is typed.
    QString typedSuspendedText = QStringLiteral(" 已经暂停");
    // A suspended party is taken like any other (a payment still goes out to one, a receipt
    // still comes in from one).
    bool acceptSuspended = false;
    // Not empty: while the document has lines its party cannot change; typing another number is
    // refused with this text before the number is looked up, and setting another key with
    // lockedKeyText (this text when that is empty).
    QString lockedByLinesText = QString();
    QString lockedKeyText = QString();
    // The refusal of a party key that names no party; empty: partyWord + "未找到".
    QString notFoundText = QString();
};

// The document list an editor puts on the document it stored.
class DocumentList
{
public:
    virtual ~DocumentList() = default;
    // Makes the document `key` the current row; may throw, which the editor ignores.
    virtual void locateDocument(qint64 key) = 0;
};

// The document editor frame: one document's header and lines on one modeless window, with the
// rules every document editor shares.
//
//  - New document: the header's new row takes the family's defaults (newDocument()), then not
//    posted and the company's default year and period (today's where the company sets none);
//    the next line number starts at 1.
//  - The year shows four digits and is typed as two (50..99: 19xx, 0..49: 20xx).
//  - Storing the header checks the family's header fields (checkHeaderFields()), the posting
//    period (CheckPostingPeriod with the family's texts), then the family's checkDocument(); a
//    posted document is not checked.
//  - A posted document (or one the family says may not change, isEditable()) refuses editing
//    silently: its header and lines stay as they are.
//  - When an existing document first enters editing the next line number becomes the highest
//    Seq + 1 and its lines are saved (SaveDetailLines()).
//  - Lines are stored as the user leaves them; every line change puts the header into editing
//    and keeps the header total (amount - previous line amount + new line amount; cleared when
//    the last line goes). A line is checked (checkLine()) and then numbered with the next line
//    number; a line keeps its Seq for life.
//  - OK stores a line being entered, then the header (a key violation: numberExistsText, focus
//    on the number box), both in one transaction: a refused header leaves no line of it stored
//    and the line still being entered as it was. Then it positions the family's list on the
//    document, and the form closes.
//  - Cancel puts the saved lines back in one transaction (a new document loses its lines; its
//    number stays used) and drops the header's changes; then the form closes.
//  - Closing asks the save question (ui::EditForm) unless nothing is pending or a new document
//    was not touched; with btnCancel disabled it stores without asking.
//  - Several editors of one family may be open, each on its own document.
//  - The party (setPartyEntry) is chosen by key (a lookup combo) or typed by number in a box
//    beside it: leaving the box with another number looks the party up (not found, suspended:
//    refused with the focus back in the box), Escape puts the current number back, and every
//    party key set is checked (unknown, suspended). requireParty() refuses a document without
//    one. The box shows the document's party number and is read-only while it cannot change.
//  - The line grid (setLineGrid): Enter moves along the line's editable columns and from the
//    line's end to the next line, appending one after the last; Page Down outside the grid goes
//    to its first line, inside it appends a line; Shift+Tab in the first column of the first line
//    goes back into the header; the pop-up menu offers 新建 (Ctrl+Insert) and 删除
//    (Ctrl+Delete, errors ignored). A posted document offers none of these. Entering the grid
//    starts at the first column (an empty grid starts its first line); leaving it stores the line
//    being entered (a line that cannot be stored keeps the focus in the grid).
//
// A family's editor derives from it, adds its lookup fields to header() and lines(), builds its
// controls with the frame's pieces (makePeriodLine() for the number, date and period boxes and
// lblPosted, makeButtonPanel() for btnOK and btnCancel, a core::LookupColumn for each code
// column), names its data controls (setDataControls) and its required fields (in the family),
// sets the tab order from the layout, tells the frame its number box and calls openTables().
class DocumentEditor : public ui::EditForm, public ContextWindow
{
    Q_OBJECT
public:
    DocumentEditor(DocumentFamily family, store::DatabasePtr db, QWidget *parent = nullptr);
    ~DocumentEditor() override;

    const DocumentFamily &family() const { return family_; }
    // The context's picker of `kind` (ModuleContext::pick) when it offers one, else `fallback`;
    // nothing when the user cancelled.
    // `current`: the record shown now, nothing when none (0 is a key like any other).
    std::optional<qint64> pick(QStringView kind, std::optional<qint64> current,
        const std::function<std::optional<qint64>(std::optional<qint64> current)> &fallback);
    // Opens `list` (OpenAndLocate) on the key the header's `field` holds, through the editor's
    // context or, without one, a plain session: what a button beside a party, bank or salesman
    // box does.
    void openListAtField(const ListAtRecord &list, const QString &field) const;
    const store::DatabasePtr &database() const { return db_; }
    store::Table *header() const { return header_; }
    store::Table *lines() const { return lines_; }
    ui::DataSource *headerSource() const { return headerSource_; }
    ui::DataSource *lineSource() const { return lineSource_; }

    // A new document: inserts the header row. Throws store::Error when no number can be had.
    void newDocument();
    // Positions the editor on the document `key`, in browse state; false when there is none.
    bool openDocument(qint64 key);

    // The buttons and the posted label the frame makes; the family's layout places them.
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QLabel *lblPosted;

    void btnOKClick();
    void btnCancelClick();

    // The line grid's pop-up menu and its commands (made by setLineGrid).
    QMenu *PopupMenu1 = nullptr;
    QAction *mnuNewLine = nullptr;
    QAction *mnuDeleteLine = nullptr;
    virtual void mnuNewLineClick();
    virtual void mnuDeleteLineClick();

    // The snapshot of the document's lines, taken when an existing document begins editing.
    virtual void SaveDetailLines();
    const SavedLines &savedLines() const { return savedLines_; }

    qint64 nextLineNumber() const { return nextLine_; }
    bool wasSaved() const { return saved_; }
    bool isRestoring() const { return restoring_; }
    bool isPosted() const;
    // Whether the document shown may change here; by default, unless it is posted.
    virtual bool isEditable() const;

    // ui::EditForm.
    bool hasPendingChanges() const override;
    bool isUntouchedNew() const override;
    bool closeAsksToSave() const override;
    void saveChanges() override;
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A window opening with its focus on a button or nowhere takes its typing in the party
    // number box, or else in the first box of the layout.
    void showEvent(QShowEvent *event) override;

    // Opens the header, the lines linked to it and anything the family added; call once the
    // family's fields are added.
    void openTables();
    // The boxes the frame focuses on a refusal: the number box (key violation) and the period
    // box (posting period); the year box gets the two-digit errors.
    void setNumberEdit(QWidget *edit) { numberEdit_ = edit; }
    void setPeriodEdits(QWidget *periodEdit, QWidget *yearEdit);

    // The header's first line as every family lays it out: the `leading` boxes (each after its
    // label; an empty label puts the box alone), then the family's periodLabel with the period
    // box, "/" and the year box, then the `following` boxes, each group 12 pixels from the
    // last; a stretch, lblPosted and the `trailing` widgets close it. The period and year boxes
    // (editGLPeriod, editGLYear on the family's fields) are made here and become the period
    // edits; periodEdit() and yearEdit() give them to the family.
    struct LabelledBox
    {
        QString label;
        QWidget *box;
    };
    QHBoxLayout *makePeriodLine(std::initializer_list<LabelledBox> leading,
        std::initializer_list<LabelledBox> following = {},
        std::initializer_list<QWidget *> trailing = {});
    ui::DbEdit *periodEdit() const { return periodBox_; }
    ui::DbEdit *yearEdit() const { return yearBox_; }
    // The bottom panel "Panel2": `leading` (stretched; nullptr: space) then btnOK and btnCancel.
    // It keeps its height when the window is resized.
    QWidget *makeButtonPanel(QWidget *leading = nullptr);
    // Tab moves through the window's boxes in the order the layout holds them: every widget
    // that takes the focus by Tab, the pages of a tab widget in turn, buttons left out except
    // btnOK and btnCancel (the buttons beside the boxes are for the mouse). Call once the layout
    // is complete.
    void setTabOrderFromLayout();
    // The header's data-aware controls that a document which cannot change shows read-only
    // (any widget with setDataReadOnly(bool)); the default showEditable() sets them and the
    // line grid.
    template <class... Box> void setDataControls(Box *...boxes)
    {
        (dataControls_.push_back([boxes](bool readOnly) { boxes->setDataReadOnly(readOnly); }),
            ...);
    }

    // The party number box of the family's party.
    void setPartyEntry(QLineEdit *numberEdit, PartyWords words);
    QString partyNumber(const QVariant &key) const;
    // Refuses a header without a party: "字段 '<party>' 必须输入数值", focus on the number box.
    void requireParty() const;
    // Enter in the party number box with a number in it takes the number and, when the party
    // was found (the box lost no focus to an error), goes on to `next`.
    void setPartyEnterTarget(QWidget *next) { partyEnterTarget_ = next; }
    // Delete in these drop-downs empties their fields while the document can change.
    void setClearingCombos(std::initializer_list<ui::DbLookupCombo *> combos);

    // The grid of the lines, and the header control Shift+Tab in its first cell goes back to.
    void setLineGrid(ui::DbGrid *grid, QWidget *backTabTarget);
    ui::DbGrid *lineGrid() const { return grid_; }
    // Makes `column` current in the grid's current line (the first line when none is).
    void focusGridColumn(int column);
    // Enter in the grid; by default the next editable column, else the next line's first
    // column, else a new line.
    virtual void gridEnter();

    // The family's hooks.
    // The new header row's key, number, date and the family's own defaults, the key and number
    // taken first. May throw; then no document is started.
    virtual void assignNewDocument() = 0;
    // Runs before a header row is inserted, after the frame reset its own state.
    virtual void documentStarting() { }
    // Runs when an existing document enters editing, after the next line number was read.
    virtual void documentEditing() { }
    // The header's own fields, checked before the posting period (throw ui::UserError).
    virtual void checkHeaderFields() { }
    // The posting period's tests; by default CheckPostingPeriod with the family's texts and
    // the period box as the focus. A family with further tests among them overrides it.
    virtual void checkPostingPeriod();
    // The document's checks after the posting period's (throw ui::UserError to refuse).
    virtual void checkDocument() { }
    // A line's checks before it is stored (throw ui::UserError to refuse).
    virtual void checkLine() { }
    // The saved lines a Cancel is about to write back; throw to stop the restore with nothing
    // changed (an item deleted meanwhile).
    virtual void checkRestoredLines(const SavedLines &saved) { Q_UNUSED(saved); }
    // The current line's amount for the header total.
    virtual Money lineAmount() const;
    // A line was stored (`previous`: its amount before, 0 for a new line) or deleted; the
    // default keeps the header total.
    virtual void lineStored(Money previous, Money current);
    virtual void lineDeleted(Money previous);
    // Puts the lines back on Cancel; by default the snapshot through restoreLines().
    virtual void restoreDetailLines();
    // The header's own totals beside the line total (taxes, a discount): runs whenever a line
    // changed the header total, with the lines' total as it stands now. By default nothing.
    virtual void totalsChanged(Money linesTotal) { Q_UNUSED(linesTotal); }
    // Stores what the controls hold but have not written yet: by default the line grid's open
    // cell editor.
    virtual void commitControls();
    // Shows whether the document may change: by default the data controls and the line grid
    // read-only for a document that cannot.
    virtual void showEditable(bool editable);
    // The caption, the posted label and showEditable(); run whenever the header changes.
    virtual void updateDisplay();

    // Puts the header into editing unless it is already being edited or inserted.
    void ensureHeaderEditing();
    // Stores a line being entered; a line started and left empty is dropped.
    void storePendingLine();
    // Holds back the frame's header and line events while it lives (the restore, and a
    // family's own writes such as an unposting).
    class Suspend
    {
    public:
        explicit Suspend(DocumentEditor &editor);
        ~Suspend();
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

    private:
        DocumentEditor &editor_;
        bool was_;
    };
    void setSaved(bool saved) { saved_ = saved; }
    void setSavedLines(SavedLines saved) { savedLines_ = std::move(saved); }
    qint64 documentKey() const;
    // Puts the family's list on the document once it was stored here; a list that cannot follow
    // is left as it is.
    void positionList();

private:
    void connectEvents();
    bool inGrid(const QWidget *w) const;
    bool atLastCell() const;
    void focusMoved(QWidget *old, QWidget *now);
    void partyNumberEntered();
    void showPartyNumber();
    void checkPartyKey(const QVariant &key) const;
    void checkPartyLocked(bool byKey) const;
    // The party row of `field` = `value`: its key, number, name and whether it is suspended.
    struct PartyRow
    {
        qint64 key = 0;
        QString number, name;
        bool suspended = false;
    };
    std::optional<PartyRow> findParty(const QString &field, const QVariant &value) const;
    void updateHeaderAmount(Money delta, bool noLineLeft);
    // What a refused OK puts back: the line being entered as it was before OK stored it.
    struct PendingLine
    {
        store::DatasetState state = store::DatasetState::Browse;
        QVariantList values; // the line's data fields, in field order
        QVariant seq;
        qint64 nextLine = 1;
        Money previousAmount;
        QVariant headerAmount;
    };
    PendingLine pendingLine() const;
    void putBackPendingLine(const PendingLine &pending);
    void setTotalFromStoredLines();

    DocumentFamily family_;
    store::DatabasePtr db_;
    store::Table *header_;
    store::Table *lines_;
    ui::DataSource *headerSource_;
    ui::DataSource *lineSource_;
    void checkRequiredFields() const;

    QWidget *numberEdit_ = nullptr;
    QWidget *periodEdit_ = nullptr;
    QWidget *yearEdit_ = nullptr;
    ui::DbEdit *periodBox_ = nullptr;
    ui::DbEdit *yearBox_ = nullptr;
    std::vector<std::function<void(bool)>> dataControls_;
    ui::DbGrid *grid_ = nullptr;
    QWidget *backTabTarget_ = nullptr;
    QMetaObject::Connection focusWatch_;
    QLineEdit *partyEdit_ = nullptr;
    PartyWords party_;
    QWidget *partyEnterTarget_ = nullptr;
    std::vector<ui::DbLookupCombo *> clearingCombos_;

    qint64 nextLine_ = 1;
    Money previousAmount_;
    bool saved_ = false;
    bool restoring_ = false;
    SavedLines savedLines_;
};

} // namespace core
