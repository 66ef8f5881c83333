// Test entry shared by every test program: the program's own application object (offscreen
// unless the environment says otherwise), so widget tests need no display and an exception that
// escapes an event handler is reported through the error boundary as it is in the program: with
// no scripted answer for its box, the headless prompter ends the test program saying what was
// shown.
#include "ui/Application.h"

#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    // The suites compare texts and orders under the C locale; the language suite sets the
    // program's Chinese one itself.
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
