# Compiler settings shared by every target of the project.

add_library(qv32_flags INTERFACE)
target_include_directories(qv32_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qv32_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  # The engine's results are specified operation by operation in extended precision: never let
  # the compiler fuse or reorder floating-point operations.
  -ffp-contract=off -fno-fast-math)
if(QV32_WERROR)
  target_compile_options(qv32_flags INTERFACE -Werror)
endif()

if(QV32_SANITIZE)
  target_compile_options(qv32_flags INTERFACE -fsanitize=${QV32_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(qv32_flags INTERFACE -fsanitize=${QV32_SANITIZE})
endif()

# GNU ld spends seconds on each of the test programs, whose Qt and debug sections it copies whole;
# lld links them several times faster. The Makefile turns it on; a plain configure keeps the
# platform's linker.
if(QV32_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers. Every test program parses GoogleTest, and the window tests and the Qt layers
# much of Qt Widgets; parsed once per build instead of once per source, a test source compiles in
# about a third less time. Only system headers go in: they never change under a
# build, so a header of the project edited does not rebuild every program. GCC 12 may warn through
# a precompiled header about library code it inlines (-Warray-bounds on std::string) where a
# build through ccache did not, so check a change with a build without ccache.
set(QV32_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
                 <memory> <optional> <random> <string> <vector>)
set(QV32_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QEvent> <QFrame>
                <QGroupBox> <QImage> <QLabel> <QLineEdit> <QListWidget> <QMouseEvent> <QObject>
                <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton> <QSlider> <QString>
                <QTabWidget> <QTimer> <QWidget>)
# A test's own source is mostly assertions and headers: a light optimisation and line tables
# build it in two thirds of the time, while the code under test keeps its libraries' flags.
set(QV32_TEST_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1> -g1)

# A precompiled header is only used by a compile whose flags and macros equal those it was made
# with, so each set of flags has one host: an object library with nothing but the header, whose
# flags come from the same libraries and options as the targets that reuse it (REUSE_FROM).
#   qv32_pch_host(name LIBS ... [OPTIONS ...] HEADERS ...)
function(qv32_pch_host name)
  cmake_parse_arguments(H "" "" "LIBS;OPTIONS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
  target_link_libraries(${name} PRIVATE ${H_LIBS} qv32_flags)
  target_compile_options(${name} PRIVATE ${H_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# The test programs' header for their flag set: one for the Qt-free tests, and one per folder of
# Qt tests, since QtTest gives each program its folder as a macro (QT_TESTCASE_BUILDDIR).
function(qv32_test_pch target qt)
  if(qt)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "qv32_pch_${folder}" host)
    set(libs GTest::gtest Qt6::Widgets Qt6::Test)
    set(headers <gtest/gtest.h> <QTest> ${QV32_PCH_QT} ${QV32_PCH_STD})
  else()
    set(host qv32_pch_gtest)
    set(libs GTest::gtest)
    set(headers <gtest/gtest.h> ${QV32_PCH_STD})
  endif()
  if(NOT TARGET ${host})
    qv32_pch_host(${host} LIBS ${libs} OPTIONS ${QV32_TEST_OPTIONS} HEADERS ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# The main a folder's window tests share, compiled once and linked into each of its programs: it
# parses the window headers, and compiled into every program it cost a window test's compile again.
#   qv32_test_main(name SOURCE file LIBS ...)
function(qv32_test_main name)
  cmake_parse_arguments(M "" "SOURCE" "LIBS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCE})
  target_link_libraries(${name} PRIVATE ${M_LIBS} qv32_flags GTest::gtest)
  target_compile_options(${name} PRIVATE ${QV32_TEST_OPTIONS})
endfunction()

# Adds a GoogleTest program and registers its tests with ctest.
#   qv32_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
include(GoogleTest)
find_package(GTest REQUIRED)
function(qv32_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv32_flags GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${T_NAME} PRIVATE ${QV32_TEST_OPTIONS})
  if(Qt6::Test IN_LIST T_LIBS)
    qv32_test_pch(${T_NAME} ON)
  else()
    qv32_test_pch(${T_NAME} OFF)
  endif()
  # A disabled test only runs as the child process of another test; registered on its own, ctest
  # would list it as not run.
  gtest_discover_tests(${T_NAME}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}"
    TEST_FILTER "-DISABLED_*:*.DISABLED_*"
    DISCOVERY_TIMEOUT 60)
endfunction()
