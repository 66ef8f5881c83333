// The caption of a box as the user reads it, found in the layouts the forms build, and the
// store's refusal of a typed value said again under that caption.
#include "ui/FieldCaption.h"
#include "store/InvalidValue.h"
#include "ui/Errors.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks how the caption of an input box is worked out from its surroundings, and how that caption
// replaces the field name in a refused value's message. A layout case builds a few widgets on a
// fresh window and returns the box to ask about; fieldCaption() must then give the label text
// without its closing colon, ASCII or full-width, and without its accelerator. The refusal test
// needs no layout: it hands a caption, or an empty one, straight to rethrowWithCaption().
struct CaptionCase
{
    const char *name;
    // Builds the layout on the window and returns the box asked about.
    std::function<QWidget *(QWidget &window)> build;
    // UTF-8 text, converted before comparing; an empty string means that no caption is found.
    const char *caption;
};

void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class FieldCaption : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P(FieldCaption, IsTheLabelTheUserReadsBesideTheBox)
{
    // Installing a layout makes the window the parent of the widgets in it, so what the builders
    // allocate is freed here.
    QWidget window;
    QWidget *box = GetParam().build(window);
    EXPECT_EQ(ui::fieldCaption(box), QString::fromUtf8(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FieldCaption,
    ::testing::Values(CaptionCase { "FormRow",
                          [](QWidget &w) {
                              auto *form = new QFormLayout(&w);
                              auto *box = new QLineEdit;
                              // A row with another label, so the answer has to come from the box's
                              // own row and not from the first label in the form.
                              form->addRow(QStringLiteral("单位售价:"), new QLineEdit);
                              form->addRow(QStringLiteral("标准成本："), box);
                              return box;
                          },
                          "标准成本" },
        // The label in the grid's first column, the box first in the row beside it.
        CaptionCase { "GridThenRow",
            [](QWidget &w) {
                auto *grid = new QGridLayout(&w);
                grid->addWidget(new QLabel(QStringLiteral("编号:")), 0, 0);
                auto *row = new QHBoxLayout;
                auto *box = new QLineEdit;
                row->addWidget(box);
                row->addSpacing(12);
                row->addWidget(new QLabel(QStringLiteral("日期:")));
                row->addWidget(new QLineEdit);
                // Nothing stands before the box in its own row, so the search has to go on to the
                // grid that holds the row. There cell (0, 0), left of the row's cell (0, 1), gives
                // "编号". The "日期:" label comes after the box and must not be taken.
                grid->addLayout(row, 0, 1);
                return box;
            },
            "编号" },
        CaptionCase { "RowLabelBefore",
            [](QWidget &w) {
                auto *row = new QHBoxLayout(&w);
                auto *box = new QLineEdit;
                row->addWidget(new QLineEdit);
                row->addSpacing(12);
                // The nearest item to the left of the box is its label; the edit box and the
                // spacing lie further off.
                row->addWidget(new QLabel(QStringLiteral("会计期间:")));
                row->addWidget(box);
                return box;
            },
            "会计期间" },
        // A lone "/" between a period and a year names nothing; the period box stops the search.
        CaptionCase { "SlashNamesNothing",
            [](QWidget &w) {
                auto *row = new QHBoxLayout(&w);
                auto *box = new QLineEdit;
                // This label belongs to the edit box next to it. Going left from the last box, the
                // search passes "/" and meets that edit box, so the result is empty and not "月份".
                row->addWidget(new QLabel(QStringLiteral("月份:")));
                row->addWidget(new QLineEdit);
                row->addWidget(new QLabel(QStringLiteral("/")));
                row->addWidget(box);
                return box;
            },
            "" },
        CaptionCase { "Buddy",
            [](QWidget &w) {
                auto *row = new QHBoxLayout(&w);
                auto *box = new QLineEdit;
                auto *label = new QLabel(QStringLiteral("汇率(&R):"));
                // The label stands after the box, where position alone would not link them; the
                // buddy does. "汇率(&R):" loses both its colon and the bracketed accelerator,
                // leaving "汇率".
                label->setBuddy(box);
                row->addWidget(box);
                row->addWidget(label);
                return box;
            },
            "汇率" },
        CaptionCase { "OwnProperty",
            [](QWidget &w) {
                auto *form = new QFormLayout(&w);
                auto *box = new QLineEdit;
                // A caption set on the box itself wins over the label of its row, "会计期间:".
                box->setProperty("fieldCaption", QStringLiteral("年度"));
                form->addRow(QStringLiteral("会计期间:"), box);
                return box;
            },
            "年度" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FieldCaptionRefusal, NamesTheCaptionOrKeepsTheStoresWordsWithoutOne)
{
    // The field name comes first and the refused value second, while the message quotes them the
    // other way round.
    const store::InvalidValue refused(QStringLiteral("JVNumber"), QStringLiteral("abc"));
    EXPECT_EQ(refused.text(), QStringLiteral("'abc' 不是字段 'JVNumber' 的有效值"));
    EXPECT_EQ(refused.code(), store::code::invalidValue);
    QLineEdit box;
    try {
        // With a caption the refusal leaves as a ui::UserError: the same sentence with 'JVNumber'
        // replaced by '编号', and the box attached as the widget to focus.
        ui::rethrowWithCaption(refused, QStringLiteral("编号"), &box);
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("'abc' 不是字段 '编号' 的有效值"));
        EXPECT_EQ(e.focusWidget(), &box);
    }
    // With an empty caption there is nothing better to say, so the store's own exception type
    // comes out.
    EXPECT_THROW(ui::rethrowWithCaption(refused, QString()), store::InvalidValue);
}

} // namespace
