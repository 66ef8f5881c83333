#pragma once
#include "core/DocumentListWindow.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace core {

// One box of a find dialog.
struct FindField
{
    QString name; // "editReceiptNo"
    QString label; // "编号:"
    int maxLength = 0; // 0: the box's own
};

struct FindCriteria
{
    QString formName; // "frmInvReceiptsFind"
    QString caption; // "进货单 查询"
    std::vector<FindField> fields;
    // The box that has the focus after the dialog closed; -1: none chosen.
    int focusAfterClose = -1;
    // The plain find: the first box's text located in this field of the list's table (exact, in
    // the list's order and within its filter); a text not found is refused with notFound(text).
    QString locateField;
    std::function<QString(const QString &text)> notFound;
};

// A document list's find dialog built from its boxes: OK finds and closes, a search that fails
// keeps the dialog open with the box's text selected and the list where it was; closing it (OK
// or Cancel) empties the boxes. Made once and kept.
class FindDialogBase : public ui::Dialog, public ListCompanion
{
    Q_OBJECT
public:
    FindDialogBase(FindCriteria criteria, DocumentListWindow *list, QWidget *parent = nullptr);

    void setList(DocumentListWindow *list) override { list_ = list; }
    DocumentListWindow *list() const { return list_; }

    QLineEdit *box(int index) const { return boxes_.at(size_t(index)); }
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();
    void done(int result) override;

protected:
    // Puts the list on what the boxes ask for, or throws ui::UserError. The default is the plain
    // find of the criteria; an empty box finds nothing and closes.
    virtual void findDocument();

private:
    FindCriteria criteria_;
    QPointer<DocumentListWindow> list_;
    std::vector<QLineEdit *> boxes_;
};

} // namespace core
