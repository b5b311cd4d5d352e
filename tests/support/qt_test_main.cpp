// The main of the test programs that make widgets: one QApplication for the whole program, made
// after GoogleTest has taken its flags, on the offscreen platform unless the run names another,
// with Qt's own scaling off as on the device.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ceui::prepareApplication();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
