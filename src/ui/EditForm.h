#pragma once
#include "store/Dataset.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QPointer>

class QCloseEvent;

namespace ui {

// A modeless edit form for one record or document: several may be open, each frees itself when
// closed. Enter moves the focus to the next control (not in grids and memos).
//
// Closing: with no pending changes the form closes. With pending changes on a form whose closing
// stores silently (closeAsksToSave() false) it stores them; a new record nobody touched
// (isUntouchedNew()) is discarded without a question; otherwise the save question (Yes, No,
// Cancel; warning icon; the application title as caption) decides: Yes stores, No discards,
// Cancel keeps the form open. A store or discard that throws keeps the form open too, after the
// error box.
//
// A form over one record says so with setRecordDataset(): its changes are then pending while
// that dataset edits or inserts, and a new record is untouched while no field was set.
class EditForm : public Form
{
    Q_OBJECT
public:
    explicit EditForm(const QString &name, QWidget *parent = nullptr);

    // The save question's wording; "需要保存变化吗?" unless the form has its own.
    void setSaveQuestion(const QString &question);
    QString saveQuestion() const { return saveQuestion_; }
    // The save question's icon; a warning unless the form has its own.
    void setSaveQuestionIcon(Icon icon) { saveQuestionIcon_ = icon; }
    Icon saveQuestionIcon() const { return saveQuestionIcon_; }

    // The dataset holding the form's record, for the defaults of the two state questions below.
    void setRecordDataset(store::Dataset *dataset) { record_ = dataset; }
    store::Dataset *recordDataset() const { return record_; }

    // The form's record state, for the close above; data-aware forms answer from their datasets.
    virtual bool hasPendingChanges() const;
    virtual bool isUntouchedNew() const;
    virtual bool closeAsksToSave() const { return true; }
    // Store (the OK button's work) / discard (the Cancel button's work) what is pending. Throw
    // UserError or Abort to keep the form open.
    virtual void saveChanges() { }
    virtual void discardChanges() { }

    // Whether Enter in `target` moves to the next control.
    virtual bool entersMoveFocus(const QWidget *target) const;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The close decision described above: true lets the form close.
    bool canClose();

private:
    QString saveQuestion_ = QStringLiteral("需要保存变化吗?");
    Icon saveQuestionIcon_ = Icon::Warning;
    QPointer<store::Dataset> record_;
};

} // namespace ui
