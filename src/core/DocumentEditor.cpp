/*
 * Runs the editing window of a document made of one header row and its detail lines, with a
 * DocumentFamily supplying the table names, field names and texts. The constructor ties table
 * hooks and signals to the form; openTables comes next, then newDocument or openDocument. Changing
 * a line first puts the header into edit, which copies the stored lines, because lines may be
 * stored one by one before OK. Cancel writes that copy back, while OK stores the pending line and
 * the header in one transaction. The hooks share the next line number, the amount a line had
 * before its change, and restoring_, which silences line bookkeeping and header checks while rows
 * are put back.
 */
#include "core/DocumentEditor.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/WindowCommands.h"
#include "store/Key.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>

namespace core {

namespace {

    // An insert counts as editing too: in both states the dataset holds a row that still has to be
    // posted or cancelled.
    bool isEditing(const store::Dataset *ds)
    {
        return ds->state() == store::DatasetState::Edit
            || ds->state() == store::DatasetState::Insert;
    }

} // namespace

// While a Suspend lives, the hooks that test restoring_ return early, so rows can be written back
// without being checked, numbered or added to the total again.
DocumentEditor::Suspend::Suspend(DocumentEditor &editor)
    : editor_(editor)
    , was_(editor.restoring_)
{
    editor_.restoring_ = true;
}

DocumentEditor::Suspend::~Suspend()
{
    // Puts back the earlier value rather than false, so that an inner Suspend ending does not wake
    // the hooks for an outer one.
    editor_.restoring_ = was_;
}

// The base class is built before the members, so family.formName is still intact when it is read;
// from then on only family_ may be used. The tables, sources and widgets made here have the form
// as their Qt parent, which deletes them.
DocumentEditor::DocumentEditor(DocumentFamily family, store::DatabasePtr db, QWidget *parent)
    : ui::EditForm(family.formName, parent)
    , family_(std::move(family))
    , db_(std::move(db))
{
    setWindowTitle(family_.caption);

    header_ = new store::Table(db_, family_.headerTable, this);
    header_->setObjectName(QStringLiteral("tbl") + family_.headerTable);
    lines_ = new store::Table(db_, family_.lines.table, this);
    lines_->setObjectName(QStringLiteral("tbl") + family_.lines.table);
    headerSource_ = new ui::DataSource(header_, this);
    headerSource_->setObjectName(QStringLiteral("ds") + family_.headerTable);
    lineSource_ = new ui::DataSource(lines_, this);
    lineSource_->setObjectName(QStringLiteral("ds") + family_.lines.table);

    // The buttons and the label belong to no layout yet: makeButtonPanel places the buttons and
    // makePeriodLine the label.
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblPosted = new QLabel(QStringLiteral("已登帐"), this);
    lblPosted->setObjectName(QStringLiteral("lblPosted"));
    QFont posted = lblPosted->font();
    posted.setBold(true);
    lblPosted->setFont(posted);
    lblPosted->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblPosted->hide();

    // Needs the tables to exist, but not to be open: the hooks are in place before openTables
    // reads a row.
    connectEvents();
}

DocumentEditor::~DocumentEditor()
{
    // The children go after this; none of their events may reach a form that is half gone.
    QObject::disconnect(focusWatch_);
    // A party number refused and still in its box would be checked again as the box loses the
    // focus while the window goes.
    if (partyEdit_) {
        // The event filter goes as well as the signals, since Escape in this box would otherwise
        // still call into the form.
        partyEdit_->disconnect(this);
        partyEdit_->removeEventFilter(this);
    }
    headerSource_->disconnect(this);
    lineSource_->disconnect(this);
    // The hooks are lambdas holding this form's pointer, and the tables outlive this destructor's
    // body as children, so they are emptied here.
    header_->hooks = {};
    lines_->hooks = {};
}

// The header opens first and the link is set before the lines open, so the lines come up already
// tied to the header's current row.
void DocumentEditor::openTables()
{
    header_->open();
    lines_->setMasterSource(header_, family_.lines.keyField, family_.keyField);
    lines_->open();
    updateDisplay();
}

// The boxes are only remembered as the place to point at when a period or a year is refused:
// periodEdit_ by checkPostingPeriod, yearEdit_ by the year field's setText hook.
void DocumentEditor::setPeriodEdits(QWidget *periodEdit, QWidget *yearEdit)
{
    periodEdit_ = periodEdit;
    yearEdit_ = yearEdit;
}

// Works with the form's own context when it has one; otherwise a default-built context stands in
// for the length of the call.
void DocumentEditor::openListAtField(const ListAtRecord &list, const QString &field) const
{
    const std::optional<qint64> key = store::keyOf(*header()->fieldByName(field));
    if (const ModuleContext *own = context()) {
        OpenAndLocate(*own, list, key);
        return;
    }
    const ModuleContext session;
    OpenAndLocate(session, list, key);
}

// A picker offered by the context wins over the fallback, which is asked only when there is none
// of that kind. Without either the result is nullopt, so a caller has to treat "nothing chosen"
// and "nothing to choose with" alike.
std::optional<qint64> DocumentEditor::pick(QStringView kind, std::optional<qint64> current,
    const std::function<std::optional<qint64>(std::optional<qint64> current)> &fallback)
{
    if (const ModuleContext *offered = context(); offered && offered->hasPicker(kind))
        return offered->pick(kind, current, this);
    return fallback ? fallback(current) : std::nullopt;
}

QString requiredFieldText(const QString &name)
{
    return QStringLiteral("Field '%1' must have a value").arg(name);
}

// Stops at the first field that is null or holds only blanks, so the order of requiredFields
// decides which one is reported. The box is looked up by object name, so r.box has to match the
// name given to the widget.
void DocumentEditor::checkRequiredFields() const
{
    for (const DocumentFamily::RequiredField &r : family_.requiredFields) {
        const store::Field *f = header_->fieldByName(r.field);
        if (f->isNull() || f->asString().trimmed().isEmpty())
            throw ui::UserError(requiredFieldText(r.name), findChild<QWidget *>(r.box));
    }
}

// Builds the period and year boxes, registers them through setPeriodEdits and lays out one line:
// leading groups, period / year, following groups, then a stretch that pushes the posted label and
// the trailing widgets to the right. The returned layout has no parent yet; the caller has to add
// it to one.
QHBoxLayout *DocumentEditor::makePeriodLine(std::initializer_list<LabelledBox> leading,
    std::initializer_list<LabelledBox> following, std::initializer_list<QWidget *> trailing)
{
    periodBox_ = new ui::DbEdit(headerSource_, family_.periodField, this);
    periodBox_->setObjectName(QStringLiteral("editGLPeriod"));
    periodBox_->setMaxLength(2);
    periodBox_->setFixedWidth(36);
    yearBox_ = new ui::DbEdit(headerSource_, family_.yearField, this);
    yearBox_->setObjectName(QStringLiteral("editGLYear"));
    yearBox_->setFixedWidth(52);
    setPeriodEdits(periodBox_, yearBox_);

    auto *line = new QHBoxLayout;
    bool first = true;
    // The gap goes before a group, not after it, so the line neither starts nor ends with one.
    // With one leading box the order is box, 12 pixels, period and year.
    const auto group = [&](const QString &label, std::initializer_list<QWidget *> boxes) {
        if (!first)
            line->addSpacing(12);
        first = false;
        if (!label.isEmpty())
            line->addWidget(new QLabel(label, this));
        for (QWidget *box : boxes)
            line->addWidget(box);
    };
    for (const LabelledBox &b : leading)
        group(b.label, { b.box });
    group(family_.periodLabel, { periodBox_, new QLabel(QStringLiteral("/"), this), yearBox_ });
    for (const LabelledBox &b : following)
        group(b.label, { b.box });
    line->addStretch(1);
    line->addWidget(lblPosted);
    for (QWidget *w : trailing)
        line->addWidget(w);
    return line;
}

// The OK and Cancel buttons end up at the right either way: the leading widget takes all the spare
// width, or an empty stretch does.
QWidget *DocumentEditor::makeButtonPanel(QWidget *leading)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    if (leading)
        buttons->addWidget(leading, 1);
    else
        buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    setSizeRestorePanel(panel);
    return panel;
}

namespace {

    // Declared ahead because the two overloads call each other: a widget leads to its layout, and
    // a layout to its widgets.
    void collectTabStops(const QLayout *layout, const DocumentEditor &editor, QWidgetList &stops);

    // Adds the widgets that Tab should visit, depth first in layout order. A tab widget
    // contributes the contents of its pages, hidden pages included, and not itself.
    void collectTabStops(QWidget *w, const DocumentEditor &editor, QWidgetList &stops)
    {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                collectTabStops(tabs->widget(i), editor, stops);
            return;
        }
        // Buttons other than OK and Cancel are left out, so Tab runs through the entry boxes
        // without stopping at helper buttons beside them.
        const bool button = qobject_cast<QAbstractButton *>(w) != nullptr;
        // The whole TabFocus bit is compared, so Qt::StrongFocus passes and Qt::ClickFocus does
        // not. A widget that takes the focus is one stop: the search does not go inside it.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && (!button || w == editor.btnOK || w == editor.btnCancel)) {
            stops << w;
            return;
        }
        if (!button && w->layout())
            collectTabStops(w->layout(), editor, stops);
    }

    // Spacers are neither a layout nor a widget and fall through both branches.
    void collectTabStops(const QLayout *layout, const DocumentEditor &editor, QWidgetList &stops)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->layout())
                collectTabStops(item->layout(), editor, stops);
            else if (item->widget())
                collectTabStops(item->widget(), editor, stops);
        }
    }

} // namespace

// Makes sure that typing goes somewhere once the window shows. The base class runs first, so a
// focus it has set on an entry box is kept; a focus that is missing, hidden or on a button is
// moved to the party box or else to the first usable stop.
void DocumentEditor::showEvent(QShowEvent *event)
{
    EditForm::showEvent(event);
    const QWidget *focus = focusWidget();
    const bool typingGoesNowhere = !focus || !focus->isVisibleTo(this)
        || qobject_cast<const QAbstractButton *>(focus) != nullptr;
    if (!typingGoesNowhere)
        return;
    // isVisibleTo asks whether the widget would show along with this form, which gives the right
    // answer even while the form itself is still being shown.
    const auto takes = [this](QWidget *w) {
        return w && w->isVisibleTo(this) && w->isEnabled() && !qobject_cast<QAbstractButton *>(w);
    };
    if (takes(partyEdit_)) {
        partyEdit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!layout())
        return;
    QWidgetList stops;
    collectTabStops(layout(), *this, stops);
    // The stops include OK and Cancel, which takes() turns down, so if no entry box is usable the
    // focus stays as it was.
    for (QWidget *w : stops) {
        if (takes(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Links each stop to the one before it: for A, B, C it sets A to B, then B to C. It reads the
// layout as it is now, so call it once the widgets are in place.
void DocumentEditor::setTabOrderFromLayout()
{
    if (!layout())
        return;
    QWidgetList stops;
    collectTabStops(layout(), *this, stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops.at(i - 1), stops.at(i));
}

qint64 DocumentEditor::documentKey() const
{
    return header_->fieldByName(family_.keyField)->asLargeInt();
}

void DocumentEditor::connectEvents()
{
    using store::Dataset;
    using store::Field;

    // A new document numbers its lines from 1 and has no earlier lines. Emptying savedLines_
    // matters for Cancel, which would otherwise write back the lines of the document edited
    // before.
    header_->hooks.beforeInsert = [this](Dataset &) {
        nextLine_ = 1;
        savedLines_.clear();
        documentStarting();
    };
    // The defaults come after assignNewDocument, so they replace anything it puts in the posted,
    // period and year fields. The period follows from the company's settings and today(), which
    // tests can fix.
    header_->hooks.newRecord = [this](Dataset &) {
        assignNewDocument();
        const YearPeriod period = defaultPostingPeriod(PeriodSettings::read(*db_), today());
        header_->fieldByName(family_.postedField)->setValue(false);
        header_->fieldByName(family_.periodField)->setValue(period.period);
        header_->fieldByName(family_.yearField)->setValue(period.year);
    };
    header_->hooks.beforeEdit = [this](Dataset &) {
        if (restoring_)
            return;
        // A posted document cannot change, and says nothing about it.
        if (!isEditable())
            throw ui::Abort();
        // Found anew at each edit, so that lines added to a stored document carry on its numbering
        // rather than the count left from another document.
        nextLine_ = core::nextLineNumber(*db_, family_.lines, documentKey());
        documentEditing();
    };
    // The copy for Cancel is taken here, when the edit begins. The line hooks call
    // ensureHeaderEditing before a line changes, so the copy holds the lines as they were before
    // the first change.
    header_->hooks.afterEdit = [this](Dataset &) {
        if (!restoring_)
            SaveDetailLines();
    };
    // An exception from one of these checks leaves the hook before the later checks run, so a
    // wrong period is reported before a missing required field.
    header_->hooks.beforePost = [this](Dataset &) {
        if (restoring_ || isPosted())
            return;
        checkHeaderFields();
        checkPostingPeriod();
        checkDocument();
        checkRequiredFields();
    };
    // Tells positionList that there is a stored document to show; cancelling without a post leaves
    // the list alone.
    header_->hooks.afterPost = [this](Dataset &) { saved_ = true; };

    if (family_.twoDigitYear) {
        Field *year = header_->fieldByName(family_.yearField);
        // The full year is shown, but while the box is being edited the field gives its two-digit
        // form, which is what setText reads back.
        year->hooks.getText = [](const Field &f, bool display) {
            if (f.isNull())
                return QString();
            return display ? QString::number(f.asInteger()) : twoDigitYearText(f.asInteger());
        };
        // A refused text throws before the field is touched, so the earlier year stays. An empty
        // field is a valid result here; whether a year is needed is left to the checks at post.
        year->hooks.setText = [this](Field &f, const QString &text) {
            const TwoDigitYear typed = readTwoDigitYear(text);
            switch (typed.status) {
            case TwoDigitYear::Cleared:
                f.clear();
                return;
            case TwoDigitYear::Accepted:
                f.setAsInteger(typed.year);
                return;
            case TwoDigitYear::OutOfRange:
                throw ui::UserError(family_.periodTexts.yearNotTwoDigits, yearEdit_);
            case TwoDigitYear::NotANumber:
                throw ui::UserError(notAnIntegerText(text), yearEdit_);
            }
        };
    }

    lines_->hooks.newRecord = [this](Dataset &) {
        Field *key = lines_->fieldByName(family_.lines.keyField);
        // A key that is already filled in is kept; otherwise the line takes the key of the
        // header's current row.
        if (key->isNull())
            key->setValue(header_->fieldByName(family_.keyField)->value());
    };
    // The header goes into edit first. If it refuses, as for a posted document, the exception
    // leaves this hook before previousAmount_ changes. A new line counts as zero before, so its
    // whole amount is added to the total.
    lines_->hooks.beforeInsert = [this](Dataset &) {
        if (restoring_)
            return;
        ensureHeaderEditing();
        previousAmount_ = Money();
    };
    lines_->hooks.beforeEdit = [this](Dataset &) {
        if (restoring_)
            return;
        ensureHeaderEditing();
        // Keeps the amount from before the change, so that afterPost can add just the difference:
        // a line going from 100 to 130 adds 30.
        previousAmount_ = lineAmount();
    };
    lines_->hooks.beforeDelete = [this](Dataset &) {
        if (restoring_)
            return;
        // A line being changed keeps the amount it had before the change.
        const bool changing = isEditing(lines_);
        ensureHeaderEditing();
        // The total still contains the stored amount, not the one being typed. If a line of 100 is
        // being changed to 130 and is deleted, 100 has to come off.
        if (!changing)
            previousAmount_ = lineAmount();
    };
    lines_->hooks.beforePost = [this](Dataset &) {
        if (restoring_)
            return;
        // The check comes before the numbering, so a line it refuses does not use up a number. A
        // line that already has one keeps it.
        checkLine();
        Field *seq = lines_->fieldByName(family_.lines.seqField);
        if (seq->isNull())
            seq->setAsInteger(nextLine_++);
    };
    lines_->hooks.afterPost = [this](Dataset &) {
        if (restoring_)
            return;
        // The amount is taken and reset to zero in one step, so it cannot be counted again for a
        // later line.
        const Money previous = std::exchange(previousAmount_, Money());
        lineStored(previous, lineAmount());
    };
    lines_->hooks.afterDelete = [this](Dataset &) {
        if (restoring_)
            return;
        lineDeleted(std::exchange(previousAmount_, Money()));
    };

    // The display reads the company's settings and lookups: a failure shows its box.
    ui::connectHandler(
        headerSource_, &ui::DataSource::currentChanged, this, &DocumentEditor::updateDisplay);
    ui::connectHandler(
        headerSource_, &ui::DataSource::stateChanged, this, &DocumentEditor::updateDisplay);
    ui::connectHandler(
        headerSource_, &ui::DataSource::dataReset, this, &DocumentEditor::updateDisplay);
    // Listening to single fields keeps the window title in step while the document number is being
    // entered.
    ui::connectHandler(
        headerSource_, &ui::DataSource::fieldChanged, this, &DocumentEditor::updateDisplay);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &DocumentEditor::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &DocumentEditor::btnCancelClick);
}

// Reads the settings afresh for each check, so a period closed while the window was open is judged
// by the settings as they are at that moment.
void DocumentEditor::checkPostingPeriod()
{
    CheckPostingPeriod(PeriodSettings::read(*db_),
        header_->fieldByName(family_.yearField)->asInteger(),
        header_->fieldByName(family_.periodField)->asInteger(), family_.periodTexts, periodEdit_);
}

// Opening ----------------------------------------------------------------------------------------

void DocumentEditor::newDocument()
{
    // The append runs the header's beforeInsert and newRecord hooks, so the number, period and
    // year are already filled in when the display is refreshed.
    header_->append();
    updateDisplay();
}

bool DocumentEditor::openDocument(qint64 key)
{
    // If the key is not found the display is not refreshed, and the caller learns of it by the
    // result alone.
    if (!header_->locate(family_.keyField, { key }))
        return false;
    updateDisplay();
    return true;
}

// State ------------------------------------------------------------------------------------------

bool DocumentEditor::isPosted() const
{
    if (!header_->isOpen())
        return false;
    // An empty table has no row to read the flag from, except during an insert, when the row being
    // entered holds it.
    if (header_->state() != store::DatasetState::Insert && header_->isEmpty())
        return false;
    return header_->fieldByName(family_.postedField)->asBool();
}

// A new document can be edited whatever its posted field says; a stored one only while it is not
// posted. This answer steers the header's beforeEdit hook, the read-only state of the controls and
// the grid commands.
bool DocumentEditor::isEditable() const
{
    if (!header_->isOpen())
        return false;
    if (header_->state() == store::DatasetState::Insert)
        return true;
    return !header_->isEmpty() && !isPosted();
}

bool DocumentEditor::hasPendingChanges() const
{
    // True as soon as an edit has begun, even if no value has changed yet; isUntouchedNew picks
    // out the new document without input.
    return isEditing(header_) || isEditing(lines_);
}

bool DocumentEditor::isUntouchedNew() const
{
    // The defaults of the new row do not count as changes.
    return header_->state() == store::DatasetState::Insert && !header_->modified()
        && !(isEditing(lines_) && lines_->modified());
}

bool DocumentEditor::closeAsksToSave() const
{
    // Follows the Cancel button: a form that disables it also stops the question on closing.
    return btnCancel->isEnabled();
}

// Lines and totals -------------------------------------------------------------------------------

void DocumentEditor::ensureHeaderEditing()
{
    // The gate for changes to lines and party. Starting the edit runs the header's hooks, which
    // refuse a posted document and copy the lines for Cancel; once the header is in edit the call
    // does nothing, so that copy is not taken again after lines have changed.
    if (!isEditing(header_))
        header_->edit();
}

Money DocumentEditor::lineAmount() const
{
    // A family without line amounts gives zero, so the callers' sums need no case of their own.
    if (family_.lineAmountField.isEmpty())
        return Money();
    return lines_->fieldByName(family_.lineAmountField)->asMoney();
}

// Adds a difference to the header's total instead of summing the lines: with a total of 500, a
// line going from 100 to 130 gives 530. When the last line goes, the field becomes null rather
// than zero. Nothing happens if the family keeps no total or the header is not in edit.
void DocumentEditor::updateHeaderAmount(Money delta, bool noLineLeft)
{
    if (family_.amountField.isEmpty() || !isEditing(header_))
        return;
    store::Field *amount = header_->fieldByName(family_.amountField);
    if (noLineLeft)
        amount->clear();
    else
        amount->setAsMoney(amount->asMoney() + delta);
    totalsChanged(amount->asMoney());
}

void DocumentEditor::lineStored(Money previous, Money current)
{
    updateHeaderAmount(current - previous, false);
}

// Runs after the row has gone, so isEmpty tells whether that was the last line.
void DocumentEditor::lineDeleted(Money previous)
{
    updateHeaderAmount(-previous, lines_->isEmpty());
}

// Reads the lines from the database and not from the open dataset, so a line still being entered
// is not in the copy.
void DocumentEditor::SaveDetailLines()
{
    savedLines_ = saveLines(*db_, family_.lines, documentKey());
}

// The check comes first: if it throws, no line has been written back yet. For a new document the
// copy is empty.
void DocumentEditor::restoreDetailLines()
{
    checkRestoredLines(savedLines_);
    restoreLines(*db_, family_.lines, documentKey(), savedLines_);
}

// Posting runs the line's checks, numbering and totals. A line that was begun but not filled in is
// cancelled instead, so that an empty row at the end neither stops the save nor gets stored.
void DocumentEditor::storePendingLine()
{
    if (!isEditing(lines_))
        return;
    if (lines_->modified())
        lines_->post();
    else
        lines_->cancel();
}

// OK, Cancel -------------------------------------------------------------------------------------

DocumentEditor::PendingLine DocumentEditor::pendingLine() const
{
    // Records all that putBackPendingLine needs to undo a failed save: the line's state and
    // values, the line counter, the earlier amount and the header's total.
    PendingLine pending;
    pending.state = lines_->state();
    pending.nextLine = nextLine_;
    pending.previousAmount = previousAmount_;
    if (!family_.amountField.isEmpty() && isEditing(header_))
        pending.headerAmount = header_->fieldByName(family_.amountField)->value();
    if (!isEditing(lines_))
        return pending;
    pending.seq = lines_->fieldByName(family_.lines.seqField)->value();
    // Only Data fields are kept, in field order and without their names. putBackPendingLine relies
    // on walking the same fields in the same order.
    for (const store::Field *f : lines_->fields()) {
        if (f->kind() == store::Field::Kind::Data)
            pending.values << f->value();
    }
    return pending;
}

void DocumentEditor::putBackPendingLine(const PendingLine &pending)
{
    // A line the store refused is still being entered, untouched.
    if (isEditing(lines_))
        return;
    // The transaction is gone: the rows read while it was open may show what it wrote.
    lines_->refresh();
    // Without a header in edit there is no document under change to put the line back into. The
    // Suspend keeps append, edit and the assignments from running the line hooks as if the user
    // had made them.
    if (isEditing(header_)) {
        Suspend suspend(*this);
        bool again = false;
        if (pending.state == store::DatasetState::Insert) {
            lines_->append();
            // An edited line is found again by its line number, as the refresh may have moved the
            // current row. If it is not found, the values are dropped and only the counters and
            // the total are put back.
            again = true;
        } else if (pending.state == store::DatasetState::Edit && !pending.seq.isNull()
            && lines_->locate(family_.lines.seqField, { pending.seq })) {
            lines_->edit();
            again = true;
        }
        if (again) {
            qsizetype at = 0;
            for (store::Field *f : lines_->fields()) {
                if (f->kind() != store::Field::Kind::Data)
                    continue;
                const QVariant &value = pending.values.at(at++);
                // Equal values are skipped, so that putting a line back does not mark untouched
                // fields as changed.
                if (f->value() != value)
                    f->setValue(value);
            }
        }
    }
    // The failed attempt may have used up a number and cleared the earlier amount. If a new line
    // took 4, nextLine_ went to 5; it returns to 4, and the next try gives the line the same
    // number.
    nextLine_ = pending.nextLine;
    previousAmount_ = pending.previousAmount;
    // Takes out what the failed post added. With a total of 500 and a line going from 100 to 130,
    // the post made it 530; left so, the next OK would add 30 again and store 560.
    if (!family_.amountField.isEmpty() && isEditing(header_)) {
        store::Field *amount = header_->fieldByName(family_.amountField);
        if (amount->value() != pending.headerAmount)
            amount->setValue(pending.headerAmount);
    }
}

// Sums the lines as stored instead of trusting the running difference. Called by saveChanges after
// the pending line is stored and with the header in edit, so that line is included. Without lines
// the total becomes null.
void DocumentEditor::setTotalFromStoredLines()
{
    lines_->refresh();
    Money total;
    const int count = lines_->recordCount();
    // Rows are counted from 1 here, so the last one is count itself.
    for (int row = 1; row <= count; ++row)
        lines_->withRow(row, [&] { total += lineAmount(); });
    store::Field *amount = header_->fieldByName(family_.amountField);
    if (count == 0)
        amount->clear();
    else if (amount->isNull() || amount->asMoney() != total)
        amount->setAsMoney(total);
    totalsChanged(total);
}

// Stores the whole document or nothing. If a step throws, the line being entered is put back as it
// was and the exception goes on, so the user can correct it and press OK again.
void DocumentEditor::saveChanges()
{
    // Text still in a cell editor or a header box has to reach the fields first; otherwise neither
    // the record of the pending line nor the save would contain it.
    commitControls();
    headerSource_->updateRecord();
    const PendingLine pending = pendingLine();
    try {
        // Lives inside the try block, so it has already ended when a handler below calls
        // putBackPendingLine.
        store::Transaction tx(*db_);
        // The line still being entered is stored first, so that the document's checks see it.
        storePendingLine();
        if (isEditing(header_)) {
            if (family_.totalFromStoredLines && !family_.amountField.isEmpty())
                setTotalFromStoredLines();
            header_->post();
        }
        tx.commit();
    } catch (const store::Error &e) {
        putBackPendingLine(pending);
        // A duplicate key is reported in the family's own words and points to the number box; any
        // other store error passes unchanged.
        if (e.code() == store::code::keyViolation && !family_.numberExistsText.isEmpty())
            throw ui::UserError(family_.numberExistsText, numberEdit_);
        throw;
    } catch (...) {
        putBackPendingLine(pending);
        throw;
    }
    positionList();
}

// Leaves the document as it was before the edit began, including lines that had already been
// stored one by one.
void DocumentEditor::discardChanges()
{
    if (!hasPendingChanges())
        return;
    ui::Hourglass hourglass;
    header_->disableControls();
    lines_->disableControls();
    Suspend suspend(*this);
    // The locals end in reverse order: the controls are enabled while the hooks are still silent,
    // then the Suspend ends, then the hourglass goes. This holds when restoring the lines throws
    // as well.
    auto enable = qScopeGuard([this] {
        lines_->enableControls();
        header_->enableControls();
    });
    lines_->cancel();
    if (isEditing(header_)) {
        // The lines are restored before the header is cancelled, because documentKey reads the
        // header's current row. Cancelling a new document first would take away the row holding
        // that key.
        restoreDetailLines();
        header_->cancel();
    }
}

void DocumentEditor::btnOKClick()
{
    // An exception from saving skips the close, so the window stays open with the input in it.
    saveChanges();
    close();
}

void DocumentEditor::btnCancelClick()
{
    discardChanges();
    close();
}

void DocumentEditor::positionList()
{
    // Does nothing until a header has been posted in this window, or when the family has no list.
    // A window of that name that is not a DocumentList is passed over too.
    if (!saved_ || family_.listFormName.isEmpty())
        return;
    auto *list = dynamic_cast<DocumentList *>(findWindow(family_.listFormName));
    if (!list)
        return;
    // The list only follows the editor; it may be closed or busy.
    ignoringErrors([&] { list->locateDocument(documentKey()); });
}

// Display ----------------------------------------------------------------------------------------

void DocumentEditor::updateDisplay()
{
    if (!header_->isOpen())
        return;
    const bool inserting = header_->state() == store::DatasetState::Insert;
    // A new row counts although the table may hold no other; without any row the number is shown
    // as empty instead of being read.
    const bool hasRow = inserting || !header_->isEmpty();
    const QString number
        = hasRow ? header_->fieldByName(family_.numberField)->asString() : QString();
    if (inserting) {
        // A new document keeps the "new" caption until it has a number and, in families with a
        // party field, a party as well.
        const bool named = !header_->fieldByName(family_.numberField)->isNull()
            && (family_.partyField.isEmpty()
                || !header_->fieldByName(family_.partyField)->asString().isEmpty());
        setWindowTitle(named ? family_.caption + QLatin1Char(' ') + number : family_.newCaption);
    } else {
        setWindowTitle(family_.caption + QLatin1Char(' ') + number);
    }
    lblPosted->setVisible(isPosted());
    showEditable(isEditable());
}

void DocumentEditor::showEditable(bool editable)
{
    for (const auto &setReadOnly : dataControls_)
        setReadOnly(!editable);
    // Equal values mean the grid is in the wrong state, for example read-only while the document
    // is editable. A grid that is already right is not set again on each field change.
    if (grid_ && grid_->isReadOnly() == editable)
        grid_->setReadOnly(!editable);
}

// Moves text from an open cell editor into the line. Commands that save, add or delete call it
// first, so that they work on what the user sees.
void DocumentEditor::commitControls()
{
    if (grid_)
        grid_->commitCellEditor();
}

} // namespace core

namespace core {

// Line grid ---------------------------------------------------------------------------------------

void DocumentEditor::setLineGrid(ui::DbGrid *grid, QWidget *backTabTarget)
{
    // Sets up the line grid with its menu, shortcuts and focus handling. backTabTarget may be
    // null; Shift+Tab from the first cell is then left to the base form.
    grid_ = grid;
    backTabTarget_ = backTabTarget;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNewLine = PopupMenu1->addAction(QStringLiteral("新建"));
    mnuNewLine->setObjectName(QStringLiteral("mnuNewLine"));
    mnuNewLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mnuDeleteLine = PopupMenu1->addAction(QStringLiteral("删除"));
    mnuDeleteLine->setObjectName(QStringLiteral("mnuDeleteLine"));
    mnuDeleteLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction *a : { mnuNewLine, mnuDeleteLine }) {
        // The actions belong to the grid and work while it or a child such as a cell editor has
        // the focus, so Ctrl+Delete in a header box does not delete a line.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid_->addAction(a);
    }
    ui::connectHandler(mnuNewLine, &QAction::triggered, this, &DocumentEditor::mnuNewLineClick);
    ui::connectHandler(
        mnuDeleteLine, &QAction::triggered, this, &DocumentEditor::mnuDeleteLineClick);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connectHandler(
        grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            // The position comes in viewport coordinates, hence the mapping through the viewport.
            // A document that cannot be edited gets no menu.
            if (isEditable())
                PopupMenu1->popup(grid_->viewport()->mapToGlobal(pos));
        });
    scaleEditorWindow(grid_);
    // This signal covers the whole application, not just this window. The connection is kept so
    // that the destructor can cut it before the children lose the focus.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &DocumentEditor::focusMoved);
}

void DocumentEditor::focusMoved(QWidget *old, QWidget *now)
{
    // Only moves inside this window enter or leave the grid: the focus coming back from a dialog
    // (the item search) or from another window returns to the cell it left.
    if (!now || now->window() != this || !old || old->window() != this
        || inGrid(old) == inGrid(now)) {
        return;
    }
    if (inGrid(now)) {
        // A grid without lines has no cell to make current: entering it is going past its last
        // line, which starts a new line, as Enter there does.
        if (grid_->model()->rowCount() == 0 && isEditable()) {
            ui::guarded([this] { mnuNewLineClick(); });
            return;
        }
        // Entering the grid keeps the current row but starts at its first column.
        const QModelIndex current = grid_->currentIndex();
        if (current.isValid() && current.column() != 0)
            focusGridColumn(0);
        return;
    }
    // Leaving the grid stores the line. If it is refused, the focus goes back to the grid, where
    // the line is still being entered.
    if (!ui::guarded([this] { storePendingLine(); })) {
        grid_->setFocus();
        return;
    }
    if (grid_->model()->rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, 0));
}

// Cell editors are descendants of the grid, so moving between a cell and its editor does not count
// as leaving. A null widget, or a form without a grid, gives false.
bool DocumentEditor::inGrid(const QWidget *w) const
{
    return grid_ && w && (w == grid_ || grid_->isAncestorOf(w));
}

bool DocumentEditor::atLastCell() const
{
    const QModelIndex current = grid_->currentIndex();
    const QAbstractItemModel *model = grid_->model();
    if (!current.isValid() || current.row() + 1 < model->rowCount())
        return false;
    // Looks for the last column that is not hidden: with columns 0 to 4 and 4 hidden, column 3 is
    // already the last cell.
    for (int column = model->columnCount() - 1; column >= 0; --column) {
        if (!grid_->isColumnHidden(column))
            return current.column() >= column;
    }
    return true;
}

void DocumentEditor::focusGridColumn(int column)
{
    QAbstractItemModel *model = grid_->model();
    // Without a current cell row() is -1, which becomes the first row; an empty grid is left alone
    // by the check below.
    const int row = std::max(grid_->currentIndex().row(), 0);
    if (row >= model->rowCount())
        return;
    grid_->setCurrentIndex(model->index(row, column));
}

// Starts a line at the end and puts the cursor in its first column. Appending goes through the
// lines' beforeInsert hook, which puts the header into edit.
void DocumentEditor::mnuNewLineClick()
{
    if (!isEditable())
        return;
    commitControls();
    grid_->setFocus();
    grid_->appendRow();
    focusGridColumn(0);
}

void DocumentEditor::mnuDeleteLineClick()
{
    commitControls();
    // The first line of a document may still be unsaved, leaving the dataset empty; it can be
    // deleted all the same.
    if (!isEditable() || (lines_->isEmpty() && !isEditing(lines_)))
        return;
    // A line that cannot go stays; the command says nothing.
    ignoringErrors([this] { grid_->deleteRow(); });
}

// Enter moves to the next editable cell in the row, then to the start of the next row, and from
// the last row on to a new line. In a read-only grid it just moves, and mnuNewLineClick does
// nothing at the end.
void DocumentEditor::gridEnter()
{
    commitControls();
    QAbstractItemModel *model = grid_->model();
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) {
        for (int column = current.column() + 1; column < model->columnCount(); ++column) {
            const QModelIndex next = model->index(current.row(), column);
            if (model->flags(next) & Qt::ItemIsEditable) {
                grid_->setCurrentIndex(next);
                if (!grid_->isReadOnly())
                    grid_->edit(next);
                return;
            }
        }
    }
    const int row = current.isValid() ? current.row() : -1;
    if (row + 1 < model->rowCount()) {
        grid_->setCurrentIndex(model->index(row + 1, 0));
        return;
    }
    mnuNewLineClick();
}

// Sees keys before the target widget does; true means the key has been used up and goes no
// further. Keys not handled here go to the base form.
bool DocumentEditor::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so that flag is removed before testing for a key
    // without modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (partyEnterTarget_ && target == partyEdit_ && enter && mods == Qt::NoModifier
        && !partyEdit_->text().isEmpty()) {
        // Runs the same check as leaving the box. The focus moves on only if the box still has it
        // afterwards, so a check that has already sent the focus elsewhere is not overruled. An
        // empty box does not come here.
        emit partyEdit_->editingFinished();
        if (partyEdit_->hasFocus())
            partyEnterTarget_->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!grid_)
        return ui::EditForm::keyPreview(target, event);
    if (inGrid(target)) {
        if (enter && mods == Qt::NoModifier) {
            gridEnter();
            return true;
        }
        if (event->key() == Qt::Key_PageDown && mods == Qt::NoModifier) {
            mnuNewLineClick();
            return true;
        }
        // Tab from the last cell of the last line moves past the line's end, as Enter does; the
        // view would wrap to the first line and, entering its item column, offer to change it.
        if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && atLastCell()) {
            commitControls();
            mnuNewLineClick();
            return true;
        }
        // No modifiers are tested, because Backtab is itself Shift+Tab. Comparing with <= 0 also
        // covers a grid without a current cell, whose row and column are -1.
        if (event->key() == Qt::Key_Backtab && backTabTarget_ && grid_->currentIndex().row() <= 0
            && grid_->currentIndex().column() <= 0) {
            commitControls();
            backTabTarget_->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return ui::EditForm::keyPreview(target, event);
    }
    if (event->key() == Qt::Key_PageDown && mods == Qt::NoModifier) {
        // In a document without lines this focus change reaches focusMoved, which starts the first
        // line; the row count is therefore read after it.
        grid_->setFocus();
        if (grid_->model()->rowCount() > 0)
            grid_->setCurrentIndex(grid_->model()->index(0, 0));
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

} // namespace core

namespace core {

// Party
// ---------------------------------------------------------------------------------------------

void DocumentEditor::setPartyEntry(QLineEdit *numberEdit, PartyWords words)
{
    // The party is stored as a key but typed as a number. The validate hook checks a key however
    // it is set, the leave check handles typed numbers, and the signals below rewrite the box from
    // the key. setPartyEntry has to run before the other party methods, which read party_.
    partyEdit_ = numberEdit;
    party_ = std::move(words);
    header_->fieldByName(party_.keyField)->hooks.validate
        = [this](store::Field &, const QVariant &key) { checkPartyKey(key); };
    ui::connectLeaveCheck(partyEdit_, this, &DocumentEditor::partyNumberEntered);
    partyEdit_->installEventFilter(this);
    ui::connectHandler(
        headerSource_, &ui::DataSource::currentChanged, this, &DocumentEditor::showPartyNumber);
    ui::connectHandler(
        headerSource_, &ui::DataSource::dataReset, this, &DocumentEditor::showPartyNumber);
    ui::connectHandler(
        headerSource_, &ui::DataSource::fieldChanged, this, &DocumentEditor::showPartyNumber);
    ui::connectHandler(
        headerSource_, &ui::DataSource::stateChanged, this, &DocumentEditor::showPartyNumber);
}

// Looks up one party by key or by number. Table and field names come from party_, while the value
// is bound as a parameter; parameters count from 1 and result columns from 0.
std::optional<DocumentEditor::PartyRow> DocumentEditor::findParty(
    const QString &field, const QVariant &value) const
{
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                           .arg(party_.keyField, party_.numberField, party_.nameField,
                               party_.suspendedField, party_.table, field));
    st.bind(1, value);
    if (!st.step())
        return std::nullopt;
    return PartyRow { st.columnInt64(0), st.column(1).toString(), st.column(2).toString(),
        st.columnInt64(3) != 0 };
}

// A null key and a key without a row both give an empty text, so the result alone does not tell
// them apart.
QString DocumentEditor::partyNumber(const QVariant &key) const
{
    if (key.isNull())
        return {};
    const std::optional<PartyRow> row = findParty(party_.keyField, key);
    return row ? row->number : QString();
}

// Once a document has lines its party can no longer change, provided the family supplies a text
// for this; an empty lockedByLinesText switches the rule off. byKey chooses the wording for a key
// set directly instead of a typed number.
void DocumentEditor::checkPartyLocked(bool byKey) const
{
    if (party_.lockedByLinesText.isEmpty() || !lines_->isOpen())
        return;
    // A line still being inserted locks the party too, before it is stored.
    if (lines_->state() == store::DatasetState::Insert || !lines_->isEmpty()) {
        throw ui::UserError(byKey && !party_.lockedKeyText.isEmpty() ? party_.lockedKeyText
                                                                     : party_.lockedByLinesText,
            partyEdit_);
    }
}

void DocumentEditor::checkPartyKey(const QVariant &key) const
{
    // Setting the same key again is no change and passes even when there are lines. Rows being put
    // back are not held to the lock either.
    if (!restoring_ && key != header_->fieldByName(party_.keyField)->value())
        checkPartyLocked(true);
    // Clearing the party is allowed here; requireParty is the check that insists on one.
    if (key.isNull())
        return;
    const std::optional<PartyRow> row = findParty(party_.keyField, key);
    if (!row)
        throw ui::UserError(party_.notFoundText.isEmpty()
                ? party_.partyWord + QStringLiteral("未找到")
                : party_.notFoundText);
    if (row->suspended && !party_.acceptSuspended) {
        throw ui::UserError(party_.partyWord + QStringLiteral(" '") + row->number
            + QStringLiteral(": ") + row->name + QStringLiteral("'") + party_.suspendedText);
    }
}

// Turns the typed number into a key. All refusals come before ensureHeaderEditing, so a wrong
// number neither starts an edit nor changes the stored party.
void DocumentEditor::partyNumberEntered()
{
    if (!header_->isOpen() || !isEditable())
        return;
    store::Field *key = header_->fieldByName(party_.keyField);
    const QString typed = partyEdit_->text();
    // Leaving the box without a change ends here, so walking through it with Tab does not put the
    // header into edit. An empty box with a null key counts as unchanged.
    if (typed == partyNumber(key->value()))
        return;
    checkPartyLocked(false);
    if (typed.isEmpty()) {
        ensureHeaderEditing();
        key->clear();
        return;
    }
    const std::optional<PartyRow> row = findParty(party_.numberField, typed);
    const QString quoted = party_.numberWord + QStringLiteral(" '") + typed + QStringLiteral("'");
    if (!row)
        throw ui::UserError(quoted + QStringLiteral(" 未找到"), partyEdit_);
    if (row->suspended && !party_.acceptSuspended)
        throw ui::UserError(quoted + party_.typedSuspendedText, partyEdit_);
    ensureHeaderEditing();
    // Assigning the key runs checkPartyKey through the validate hook, so the lock and the
    // suspended state are tested again on this path.
    key->setAsInteger(row->key);
}

// Rewrites the box from the stored key, replacing whatever was typed. Escape uses this to undo an
// entry that has not been accepted.
void DocumentEditor::showPartyNumber()
{
    if (!partyEdit_ || !header_->isOpen())
        return;
    const bool hasRow = header_->state() == store::DatasetState::Insert || !header_->isEmpty();
    partyEdit_->setText(
        hasRow ? partyNumber(header_->fieldByName(party_.keyField)->value()) : QString());
    partyEdit_->setReadOnly(!isEditable());
}

void DocumentEditor::requireParty() const
{
    if (header_->fieldByName(party_.keyField)->isNull()) {
        throw ui::UserError(
            QStringLiteral("字段 '") + party_.partyWord + QStringLiteral("' 必须输入数值"),
            partyEdit_);
    }
}

// Registers header lookup boxes that the Delete key empties; the work is done in eventFilter.
void DocumentEditor::setClearingCombos(std::initializer_list<ui::DbLookupCombo *> combos)
{
    for (ui::DbLookupCombo *c : combos) {
        clearingCombos_.push_back(c);
        c->installEventFilter(this);
    }
}

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        for (ui::DbLookupCombo *c : clearingCombos_) {
            // In a document that cannot be edited the key is not used up and goes on to the base
            // filter.
            if (watched != c || !isEditable())
                continue;
            // A refusal is dealt with inside guarded, so no exception passes through Qt's event
            // handling, and the key counts as used either way.
            ui::guarded([&] {
                ensureHeaderEditing();
                c->field()->clear();
            });
            return true;
        }
    }
    // Escape puts the stored number back and stops here, so the form does not see the key as well.
    if (watched == partyEdit_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        showPartyNumber();
        partyEdit_->selectAll();
        return true;
    }
    return ui::EditForm::eventFilter(watched, event);
}

} // namespace core
