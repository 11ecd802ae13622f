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

# Adds a GoogleTest program and registers its tests with ctest.
#   qv32_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
include(GoogleTest)
find_package(GTest REQUIRED)
function(qv32_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv32_flags GTest::gtest GTest::gtest_main GTest::gmock)
  # A test's own source is mostly assertions and headers: a light optimisation and line tables
  # build it in two thirds of the time, while the code under test keeps its libraries' flags.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1> -g1)
  gtest_discover_tests(${T_NAME}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
