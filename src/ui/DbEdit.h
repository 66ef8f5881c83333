#pragma once
#include "ui/DataSource.h"

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace ui {

// Refuses typing that would make a line edit's text longer than a width in GBK bytes (a Chinese
// character takes two). Text already over the width (set by code) may still be shortened.
class ByteWidthValidator : public QValidator
{
    Q_OBJECT
public:
    // Watches `edit`'s text and becomes its validator.
    ByteWidthValidator(int maxBytes, QLineEdit *edit);

    void setMaxBytes(int maxBytes) { maxBytes_ = maxBytes; }
    int maxBytes() const { return maxBytes_; }

    State validate(QString &input, int &pos) const override;

private:
    int maxBytes_;
    int currentBytes_ = 0;
};

// An edit box bound to one field of a data source.
//
// It shows the field's display text, and its edit text while it has the focus. The first change
// puts the dataset into edit (through the source's autoEdit; a refused edit keeps the text as it
// was). Text fields without a setText hook are written as they are typed; other fields when the
// box is left, on Enter, and by DataSource::updateRecord. A text that the field refuses shows the
// error and keeps the focus in the box. Escape puts the field's text back.
//
// Width: the field's size for text fields, or the narrower width a form sets; typing past it is
// refused and what is written is cut to it.
class DbEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);
    DbEdit(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }

    // A width in GBK bytes narrower than the field's (0: the field's own).
    void setMaxBytes(int bytes);
    // The width in force: the narrower of the form's and the field's; 0 for none.
    int maxBytes() const;

    // Numbers shown (not while editing) in this base::formatNumber picture.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return displayFormat_; }

    // Refuses every change, whatever the dataset allows.
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

    // True while the box holds text not yet written to its field.
    bool isDataModified() const { return modified_; }
    // Writes the pending text into the field. Throws what the field throws.
    void updateRecord();
    // Shows the field afresh, dropping pending text.
    void reset();

protected:
    FieldLink &link() { return link_; }
    // Writes `text` into the field (the hook a date box replaces).
    virtual void writeField(store::Field *field, const QString &text);
    // The text shown for the field, while focused (`editing`) or not.
    virtual QString fieldText(const store::Field *field, bool editing) const;
    // Makes the dataset ready for a change; false (after any error box) when it is not.
    bool beginChange();

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void updateReadOnly();
    void onTextEdited(const QString &text);
    void onEditingFinished();
    bool writesWhileTyping() const;

    FieldLink link_;
    ByteWidthValidator *validator_;
    QString displayFormat_;
    int formBytes_ = 0;
    bool modified_ = false;
    bool showing_ = false;
    bool committing_ = false;
};

} // namespace ui
