#pragma once
// A main window switched to 4D mode by a click on its "4D" button, with scripted file dialogs so
// that no dialog of the 4D files ever blocks.
#include <QPushButton>
#include <QString>

#include "MainFormFixture.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourD.h"
#include "mainwin/FourDFeature.h"
#include "platform/qt/FileDialogs.h"

namespace qv32::testing {

class FourDFormTest : public MainFormTest {
 protected:
  TMainForm& enter() {
    TMainForm& form = create();
    form.files().setFileDialogs(&dialogs_);
    QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
    EXPECT_TRUE(form.fourDMode());
    return form;
  }
  const QuatPanelState& q() { return form_->fourD().quatState(); }
  QString text(const char* edit) { return find<QLineEdit>(edit)->text(); }
  void chooseResolution(int item) {
    setComboItem(*q().resolCB, item);
    form_->fourD().QuatResolCBChange();
  }

  platform::ScriptedFileDialogs dialogs_;
};

}  // namespace qv32::testing
