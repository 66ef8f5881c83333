#include "ui/FieldCaption.h"

#include "store/InvalidValue.h"
#include "ui/Errors.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

    // "汇率(&R):" reads "汇率".
    QString bare(QString text)
    {
        static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)"));
        text.remove(accelerator);
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
            text.chop(1);
        return text.trimmed();
    }

    // A label that names something: a lone "/" between a period and a year names nothing.
    bool names(const QLabel *label)
    {
        const QString text = bare(label->text());
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    }

    // The layout below `layout` (itself included) that holds `box` as one of its items.
    QLayout *layoutHolding(QLayout *layout, const QWidget *box)
    {
        if (!layout)
            return nullptr;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == box)
                return layout;
            if (QLayout *found = layoutHolding(item->layout(), box))
                return found;
        }
        return nullptr;
    }

    // The label before `item` (the box, or a row or grid holding it) in `layout`: its label in a
    // form layout, the label to its left in a grid, the label just before it in a row. When
    // nothing stands before it the search goes on in the layout that holds `layout`.
    QString labelBefore(QLayout *layout, QLayoutItem *item)
    {
        while (layout) {
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                QWidget *label = item->widget() ? form->labelForField(item->widget())
                                                : form->labelForField(item->layout());
                if (auto *text = qobject_cast<QLabel *>(label))
                    return text->text();
                return {};
            }
            const int at = layout->indexOf(item);
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
                for (int c = column - 1; c >= 0; --c) {
                    QLayoutItem *left = grid->itemAtPosition(row, c);
                    if (!left)
                        continue;
                    auto *label = qobject_cast<QLabel *>(left->widget());
                    if (label && names(label))
                        return label->text();
                    if (!label)
                        return {};
                }
            } else {
                for (int i = at - 1; i >= 0; --i) {
                    QLayoutItem *before = layout->itemAt(i);
                    auto *label = qobject_cast<QLabel *>(before->widget());
                    if (label && names(label))
                        return label->text();
                    if (!label && (before->widget() || before->layout()))
                        return {};
                }
            }
            item = layout;
            layout = qobject_cast<QLayout *>(layout->parent());
        }
        return {};
    }

    QString labelBefore(const QWidget *box)
    {
        const QWidget *parent = box->parentWidget();
        if (!parent || !parent->layout())
            return {};
        QLayout *layout = layoutHolding(parent->layout(), box);
        if (!layout)
            return {};
        return labelBefore(layout, layout->itemAt(layout->indexOf(const_cast<QWidget *>(box))));
    }

} // namespace

QString fieldCaption(const QWidget *box)
{
    if (!box)
        return {};
    if (const QVariant own = box->property("fieldCaption"); own.isValid())
        return bare(own.toString());
    if (const QWidget *window = box->window()) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->buddy() == box)
                return bare(label->text());
        }
    }
    return bare(labelBefore(box));
}

void rethrowWithCaption(const store::InvalidValue &error, const QString &caption, QWidget *focus)
{
    if (caption.isEmpty())
        throw error;
    throw UserError(store::invalidValueText(error.valueText(), caption), focus);
}

} // namespace ui
