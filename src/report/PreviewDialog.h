#pragma once
#include "report/Page.h"

#include <QDialog>
#include <memory>

namespace report {

class PreviewWindow;

// The standard preview shown modally, for the printing dialogs that go on only once the user has
// printed from the preview and closed it (the batch printing of invoices asks then whether the
// paper came out). The window's tool bar, printing and PDF are those of PreviewWindow; its close
// command closes the dialog.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewDialog(std::shared_ptr<PreparedReport> pages, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    PreviewWindow *preview() const { return preview_; }
    const std::shared_ptr<PreparedReport> &pages() const { return pages_; }

private:
    std::shared_ptr<PreparedReport> pages_;
    PreviewWindow *preview_;
};

// Shows the pages in a PreviewDialog through ui::exec (so tests script it) and returns when the
// user closed it.
void previewModal(std::shared_ptr<PreparedReport> pages, QWidget *parent = nullptr);

} // namespace report
