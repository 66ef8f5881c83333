#include "ui/DbLookupCombo.h"

#include "ui/Errors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace ui {

namespace {
    constexpr int keyRole = Qt::UserRole + 1;

    QString keyText(const QVariant &stored)
    {
        return stored.isNull() ? QString() : stored.toString();
    }
} // namespace

DbLookupCombo::DbLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , link_(this)
    , items_(new QStandardItemModel(this))
{
    setModel(items_);
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { setEnabled(link_.canModify()); };
    connect(this, &QComboBox::activated, this, &DbLookupCombo::choose);
    setEnabled(false);
}

void DbLookupCombo::setListSource(DataSource *source)
{
    disconnect(listReset_);
    listSource_ = source;
    if (source) {
        listReset_ = connect(source, &DataSource::dataReset, this, [this] {
            listDirty_ = true;
            showField();
        });
    }
    listDirty_ = true;
    showField();
}

void DbLookupCombo::setKeyField(const QString &name)
{
    keyField_ = name;
    listDirty_ = true;
    showField();
}

void DbLookupCombo::setListFields(const QString &names)
{
    listFields_.clear();
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        listFields_.append(name.trimmed());
    if (listFields_.size() > 1 && !qobject_cast<QTableView *>(view())) {
        auto *table = new QTableView(this);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        setView(table);
    }
    listDirty_ = true;
    showField();
}

void DbLookupCombo::setDropDownWidth(int width)
{
    dropDownWidth_ = width;
    view()->setMinimumWidth(width);
    listDirty_ = true;
}

void DbLookupCombo::reload()
{
    listDirty_ = true;
    ensureList();
    showField();
}

void DbLookupCombo::ensureList()
{
    if (!listDirty_)
        return;
    listDirty_ = false;
    items_->clear();
    rowOfKey_.clear();
    store::Dataset *list
        = listSource_ && listSource_->isActive() ? listSource_->dataset() : nullptr;
    const store::Field *key = list ? list->findField(keyField_) : nullptr;
    if (!key || listFields_.isEmpty())
        return;
    QList<const store::Field *> shown;
    for (const QString &name : std::as_const(listFields_)) {
        if (const store::Field *f = list->findField(name))
            shown.append(f);
    }
    if (shown.isEmpty())
        return;
    items_->setColumnCount(int(shown.size()));
    const int rows = list->recordCount();
    for (int recNo = 1; recNo <= rows; ++recNo) {
        QList<QStandardItem *> row;
        QString keyOfRow;
        list->withRow(recNo, [&] {
            keyOfRow = keyText(key->storedValue());
            for (const store::Field *f : std::as_const(shown))
                row.append(new QStandardItem(f->displayText()));
        });
        if (row.isEmpty())
            break;
        row.first()->setData(
            key->storedValue().isNull() ? QVariant() : QVariant(keyOfRow), keyRole);
        rowOfKey_.insert(keyOfRow, items_->rowCount());
        items_->appendRow(row);
    }
    if (auto *table = qobject_cast<QTableView *>(view())) {
        table->resizeColumnsToContents();
        int width = 0;
        for (int c = 0; c < items_->columnCount(); ++c)
            width += table->columnWidth(c);
        table->setMinimumWidth(std::max(width + 4, dropDownWidth_));
    }
}

void DbLookupCombo::showField()
{
    ensureList();
    const store::Field *f = field();
    const int row = f && !f->isNull() ? rowOfKey_.value(keyText(f->storedValue()), -1) : -1;
    setCurrentIndex(row);
}

void DbLookupCombo::showPopup()
{
    ensureList();
    QComboBox::showPopup();
}

void DbLookupCombo::choose(int row)
{
    const QVariant key = row >= 0 ? items_->item(row, 0)->data(keyRole) : QVariant();
    guarded([&] {
        if (!link_.edit())
            return;
        store::Field *f = field();
        if (key.isNull())
            f->clear();
        else
            f->setValue(key);
    });
    showField();
}

void DbLookupCombo::clearField()
{
    guarded([&] {
        if (link_.edit())
            field()->clear();
    });
    showField();
}

void DbLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clearField();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace ui
