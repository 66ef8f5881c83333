#pragma once
#include <QStyledItemDelegate>

#include <functional>

namespace ui {

// The in-place editor of a grid or tree refuses typing past a width in GBK bytes, as the edit
// boxes do; `width` gives the width for the cell being edited.
class ByteWidthDelegate final : public QStyledItemDelegate
{
public:
    using Width = std::function<int(const QModelIndex &index)>;
    ByteWidthDelegate(Width width, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    Width width_;
};

} // namespace ui
