#pragma once
#include "ui/DataSource.h"

#include <QPlainTextEdit>

namespace ui {

// A multi-line text box bound to a memo (or text) field: the first change puts the dataset into
// edit like DbEdit, the text is written as it is typed, and a text field's width in GBK bytes
// refuses typing past it.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    DbMemo(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void showField();
    void onTextChanged();
    bool beginChange();
    int maxBytes() const;

    FieldLink link_;
    QString shown_;
    bool showing_ = false;
};

} // namespace ui
