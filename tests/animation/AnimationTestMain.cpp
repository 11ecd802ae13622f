// The animation window's own tests link no main window, so they run with a plain QApplication.
#include <QApplication>

#include "tests/support/WindowTestMain.h"

int main(int argc, char** argv) { return qv32::testing::RunWindowTests<QApplication>(argc, argv); }
