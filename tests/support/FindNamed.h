#pragma once
// A window's child by object name, the way the window tests reach a control; a missing one fails
// the test where it is asked for, with its name.
#include <gtest/gtest.h>

#include <QObject>

namespace qv32::testing {

template <typename T>
T* FindNamed(const QObject& root, const char* name) {
  T* widget = root.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

}  // namespace qv32::testing
