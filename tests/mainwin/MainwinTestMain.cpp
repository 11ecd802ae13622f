// The window tests run with the program's own application object.
#include "mainwin/QV32Application.h"
#include "tests/support/WindowTestMain.h"

int main(int argc, char** argv) { return qv32::testing::RunWindowTests<qv32::QV32Application>(argc, argv); }
