#pragma once
#include "core/ReportWizard.h"
#include "store/Database.h"
#include "ui/Form.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace report {
class Report;
}
namespace store {
class Table;
}
namespace ui {
class DbLookupCombo;
}

namespace core {

// What a report wizard shows in the frame's own parts.
struct ReportWizardLook
{
    QString formName;
    QString caption;
    // The list of the first page, in row order.
    QStringList reports;
    // The heading above the list is named "lblHeading" (else it has no name).
    bool namedHeading = true;
    // The report title on the choices page: its text before a report is chosen, its place
    // (before scaling) and whether it is bold.
    QString title;
    QRect titlePlace;
    bool boldTitle = true;
    // The least height of the choices page, before scaling, and the window's first size.
    int choicesHeight = 0;
    QSize size;
    // The month and year boxes, for a wizard whose reports take a posting month: their caption
    // and refusal texts; none without texts.
    QString periodCaption;
    const WizardTexts *periodTexts = nullptr;
    // A box left for another control takes its leave (and drops its selection) before it is
    // read, so that a refusal gives it the focus back with the refused text selected and kept.
    bool readAfterLeave = false;
};

// The two-page frame of a report wizard: a list of reports, then the choices the chosen report
// offers, with Back, Next (Preview on the second page) and Cancel. Each showing starts over on
// the list; Next on the choices page reads the box that has the focus, takes a dropped-down
// list's highlighted entry, makes the report and goes back to the list, then previews the
// report. A wizard describes itself (ReportWizardLook), puts its choices on PanelOptions and
// gives the hooks below.
class ReportWizardFrame : public ui::Form
{
    Q_OBJECT
public:
    ~ReportWizardFrame() override;

    // Components.
    QWidget *PanelReports;
    QWidget *PanelOptions;
    QWidget *panelBottom = nullptr;
    QLabel *lblHeading;
    QListWidget *lboReports;
    QLabel *lblReportTitle;
    // Only with the month and year boxes.
    QLabel *lblPeriod = nullptr;
    QLineEdit *editGLPeriod = nullptr;
    QLineEdit *editGLYear = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

    void SetPeriod(int value) { period_.SetPeriod(value); }
    int GetPeriod() const { return period_.GetPeriod(); }
    void SetYear(int value) { period_.SetYear(value); }
    int GetYear() const { return period_.GetYear(); }

    // Handlers.
    void FormShow();
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    ReportWizardFrame(const ReportWizardLook &look, store::DatabasePtr db, QWidget *parent);

    // Ends the building the constructor began; the wizard calls it last in its own constructor,
    // once its choices are on PanelOptions, so that they come before the buttons in tab order.
    void completeFrame();
    // A choice box: Delete clears it, and Preview takes the entry its dropped-down list
    // highlights (in the order the boxes were added).
    void addChoiceBox(QComboBox *box);
    // An edit box of the choices page: enterBox() when it gets the focus, leaveBox() when the
    // user leaves it for another control on the choices page.
    void addReadBox(QLineEdit *box);
    QLabel *addChoiceLabel(const char *name, const QString &text);
    // Lookup boxes chosen afresh on a showing: the lookup `tables` open, the boxes' lists read
    // again when next needed (so new rows are there), nothing chosen.
    void clearLookupChoices(std::initializer_list<store::Table *> tables,
        std::initializer_list<ui::DbLookupCombo *> boxes);
    // Shows and enables the widgets, or hides and disables them.
    static void offerRow(std::initializer_list<QWidget *> widgets, bool offered);
    // Places the month row: the caption (`labelWidth` wide, at `labelTop`) and the month and
    // year boxes (at `boxTop`), from the given left edges, before scaling.
    void placePeriodRow(
        int labelLeft, int monthLeft, int yearLeft, int labelTop, int boxTop, int labelWidth = 60);

    const store::DatabasePtr &company() const { return db_; }
    // The list's current row; the first when none is.
    int chosenRow() const;

    // Each showing, after the pages are back to the list: clears and rereads the choices.
    virtual void startOver() { }
    // Lays out the choices `row`'s report offers; returns the box to give the focus to (none:
    // the preview button).
    virtual QWidget *showChoices(int row) = 0;
    // Makes the report of `row` from the choices (the hourglass is up meanwhile).
    virtual std::unique_ptr<report::Report> makeReport(int row) = 0;
    // Gives a made report to where the wizard sends it instead of the preview (a test's);
    // false sends it to the preview.
    virtual bool handOver(report::Report &made, int row);
    // The wizard's own read boxes (addReadBox), other than the month and year: entered, left,
    // and read when Preview is pressed in them (`focused` is whatever has the focus then; a
    // refusal throws ui::UserError).
    virtual void enterBox(QLineEdit *box);
    virtual void leaveBox(QLineEdit *box);
    virtual void readFocusedBox(QWidget *focused);
    // Whether Enter in `target` stays there rather than pressing the default button.
    virtual bool keepsEnter(QWidget *target, const QKeyEvent *event) const;

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectEvents();
    void readPeriodBox();
    void readYearBox();
    void enter(QLineEdit *box);
    void leave(QLineEdit *box);
    void runReport();

    ReportWizardLook look_;
    store::DatabasePtr db_;
    WizardPeriod period_;
    std::vector<QComboBox *> choiceBoxes_;
    std::vector<QLineEdit *> readBoxes_;
    bool leaving_ = false;
};

} // namespace core
