#pragma once
#include <QDate>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

namespace ui {

// The date picker's calling order in one call: caption the picker with `caption`, preset it
// with `current` (today when invalid), show it modally, then put the focus back into `dateBox`
// with its whole text selected. Returns the chosen date on OK, nothing on Cancel.
std::optional<QDate> pickDate(const QString &caption, QDate current, QWidget *dateBox = nullptr);

// The button beside a date box. A click (or pick(), for the box's double click and Ctrl+Enter)
// runs pickDate() with the button's caption and the date that `setDateSource` supplies, and
// emits dateChosen on OK; storing the date is the owner's part.
class DateButton : public QToolButton
{
    Q_OBJECT
public:
    explicit DateButton(QWidget *dateBox, QWidget *parent = nullptr);

    void setCaption(const QString &caption) { caption_ = caption; }
    QString caption() const { return caption_; }
    void setDateSource(std::function<QDate()> source) { source_ = std::move(source); }

    void pick();

signals:
    void dateChosen(QDate date);

private:
    QPointer<QWidget> dateBox_;
    QString caption_ = QStringLiteral("日历");
    std::function<QDate()> source_;
};

} // namespace ui
