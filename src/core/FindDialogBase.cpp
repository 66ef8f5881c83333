/*
 * Builds a row of text boxes from FindCriteria and moves the document list to the record they ask
 * for. btnOKClick() calls the virtual findDocument(), which reports failure by throwing, and
 * closing goes through done(), which empties the boxes for the next use.
 */
#include "core/FindDialogBase.h"

#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

FindDialogBase::FindDialogBase(FindCriteria criteria, DocumentListWindow *list, QWidget *parent)
    : ui::Dialog(criteria.formName, parent)
    , criteria_(std::move(criteria))
    , list_(list)
{
    setWindowTitle(criteria_.caption);
    auto *fields = new QFormLayout;
    for (const FindField &f : criteria_.fields) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(f.name);
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        fields->addRow(f.label, edit);
        boxes_.push_back(edit);
    }
    btnOK = ui::okButton(this, &FindDialogBase::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

void FindDialogBase::btnOKClick()
{
    // Once the list is destroyed the QPointer is null, and OK does nothing and leaves the dialog
    // open.
    if (!list_)
        return;
    // A throw from here skips accept(), so done() does not run and the typed text survives for
    // correction.
    findDocument();
    accept();
}

void FindDialogBase::findDocument()
{
    QLineEdit *edit = boxes_.front();
    const QString text = edit->text();
    if (text.isEmpty() || criteria_.locateField.isEmpty())
        return;
    if (!list_->table()->locate(criteria_.locateField, { text })) {
        edit->selectAll();
        throw ui::UserError(criteria_.notFound(text), edit);
    }
}

void FindDialogBase::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so clearing here covers OK and Cancel
    // alike.
    ui::Dialog::done(result);
    for (QLineEdit *edit : boxes_)
        edit->clear();
    if (criteria_.focusAfterClose >= 0)
        boxes_.at(size_t(criteria_.focusAfterClose))->setFocus();
}

} // namespace core
