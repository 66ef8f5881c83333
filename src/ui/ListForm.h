#pragma once
#include "ui/Form.h"

class QAbstractItemView;

class QMenu;
class QMenuBar;

namespace ui {

// A modeless list window: created on demand, found again by its name in the forms registry,
// hidden when closed and reused (unless setFreeOnClose). Enter in its list grid asks the form to
// edit the current row.
class ListForm : public Form
{
    Q_OBJECT
public:
    explicit ListForm(const QString &name, QWidget *parent = nullptr);

    // Lists that are freed when closed instead of kept hidden.
    void setFreeOnClose(bool free);
    bool freesOnClose() const;

    void setListGrid(QAbstractItemView *grid);
    QAbstractItemView *listGrid() const { return grid_; }

    // The caption is the base caption followed by the filter mark while the list is filtered.
    void setCaptionBase(const QString &caption);
    void setFilterMark(const QString &mark);
    void setFiltered(bool filtered);
    bool isFiltered() const { return filtered_; }

    // Called for Enter in the list grid: open the current row's edit form.
    virtual void editCurrentRow() { }

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    virtual void updateCaption();
    // The list window's usual frame: menu bar, tool bar and the grid filling the rest, with
    // `popup` as the grid's context menu.
    void layOutList(QMenuBar *menu, QWidget *toolBar, QAbstractItemView *grid, QMenu *popup);
    // Runs each time the program shows the window (not when it comes back from the task bar):
    // the place where a list goes to its first row and sets its caption.
    virtual void formShown() { }
    void showEvent(QShowEvent *event) override;

private:
    QAbstractItemView *grid_ = nullptr;
    QString captionBase_;
    QString filterMark_ = QStringLiteral("〖筛选〗");
    bool filtered_ = false;
};

} // namespace ui
