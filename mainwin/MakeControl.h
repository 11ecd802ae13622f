#pragma once
// Making a widget of the main window: the form files every widget under its control id, which
// names it for the layout tables and the tests, whichever part of the window builds it.
#include <QString>
#include <QWidget>
#include <type_traits>

#include "mainwin/QV32Main.h"

namespace qv32 {

template <typename T>
T* makeControl(TMainForm& form, Ctl c, QWidget* parent) {
  T* widget = nullptr;
  if constexpr (std::is_constructible_v<T, QWidget*, QString>) {
    widget = new T(parent, QString());
  } else {
    widget = new T(parent);
  }
  form.registerControl(c, widget);
  return widget;
}

}  // namespace qv32
