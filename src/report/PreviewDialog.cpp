#include "report/PreviewDialog.h"

#include "report/PreviewWindow.h"
#include "ui/Messages.h"

#include <QAction>
#include <QVBoxLayout>

namespace report {

PreviewDialog::PreviewDialog(std::shared_ptr<PreparedReport> pages, QWidget *parent)
    : QDialog(parent)
    , pages_(pages)
    , preview_(new PreviewWindow(std::move(pages), this))
{
    setObjectName(QStringLiteral("PreviewDialog"));
    // The window becomes the dialog's body: a child that the dialog frees, not a window that
    // frees itself when its close command runs.
    preview_->setWindowFlags(Qt::Widget);
    preview_->setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(preview_->windowTitle());
    QObject::disconnect(preview_->actClose, &QAction::triggered, preview_, nullptr);
    connect(preview_->actClose, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview_);
    resize(860, 680);
}

PreviewDialog::~PreviewDialog() = default;

void previewModal(std::shared_ptr<PreparedReport> pages, QWidget *parent)
{
    PreviewDialog dialog(std::move(pages), parent);
    ui::exec(dialog);
}

} // namespace report
