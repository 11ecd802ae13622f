// A play's display: restoring an animation record's settings and starting image, and showing a
// text page: the lines in the page's font, colour and alignment, written with one of five
// effects, then the page's pause. A picture item is a display mode of its own (TDisplayModes).
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <cstring>
#include <functional>
#include <vector>

#include "animation/Animation.h"
#include "animation/Display3D.h"
#include "animation/DisplayModes.h"
#include "animation/Panels.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
#include "animation/TextLetters.h"
#include "animation/core/TextPage.h"
#include "numerics/Globals.h"
#include "numerics/NumberText.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

std::int32_t DisplayIndexOf(const TAnimObj& record) {
  if (record.Kind == ak2D) return 0;
  if (record.Kind == ak3DRelief && record.SubMode >= 1 && record.SubMode <= 4) return record.SubMode;
  if (record.Kind == ak3DShaded) return kShadedItem;
  return -1;
}


// 0x00BBGGRR to the paint box's 0x00RRGGBB.
std::uint32_t BoxColor(std::int32_t bgr) {
  const auto v = static_cast<std::uint32_t>(bgr);
  return ((v & 0xFFU) << 16) | (v & 0xFF00U) | ((v >> 16) & 0xFFU);
}

// What writing a page's lines needs: where, how, and the play's wait that Escape can end.
struct PageWriter {
  const TAnimTxtPars& t;
  platform::PaintBoxWidget& pb;
  platform::PaintBox& box;
  const QFontMetrics& metrics;
  std::int32_t width, height;  // of the paint box while the page shows
  bool opaque;
  std::uint32_t colour;
  std::function<bool(std::int32_t)> wait;  // true when Escape ended the wait
  std::function<void()> repaintPicture;

  // A letter's own width; one of a single code unit is measured as a character alone, where a
  // soft hyphen still has a width.
  [[nodiscard]] std::int32_t letterWidth(const QString& letter) const {
    return letter.size() == 1 ? metrics.horizontalAdvance(letter.front()) : metrics.horizontalAdvance(letter);
  }

  void scrollTape(const std::string& line, std::int32_t y, bool letters) const {
    // Only the tape of an opaque page draws its cells, which wipe its own trail.
    const platform::TextBackground tapeBackground =
        opaque ? platform::TextBackground::Opaque : platform::TextBackground::Transparent;
    const QString text = QString::fromStdString(line);
    const std::vector<QString> characters = LineLetters(text);
    const std::int32_t w = metrics.horizontalAdvance(text);
    std::int32_t x = width;
    std::size_t k = 0;
    do {
      if (letters && !characters.empty()) {
        x -= std::max(letterWidth(characters[k]), 1);
        k = (k + 1) % characters.size();
      } else {
        x -= 4;
      }
      if (!opaque) repaintPicture();
      box.drawText(x, y, line + "     ", colour, tapeBackground);
      pb.update();
      const std::int32_t ms = letters ? TextLetterWaitMs(t.TextSpeed) : TextTapeWaitMs(t.TextSpeed);
      if (wait(ms)) return;  // Escape ends the tape; the pause still follows
    } while (x + w >= 0);
  }

  // True when Escape ended the writing.
  bool writeLines(const std::vector<std::string>& lines) const {
    const auto n = static_cast<std::int32_t>(lines.size());
    const std::int32_t lh = TextLineHeight(t.FontHeight, t.LineDistance);
    const std::int32_t top = TextBlockTop(height, n, lh, t.LineDistance);
    // The lines are always written without their cells, so a line never blots out the
    // descenders of the one above. Transparent pages write their letters over the picture on
    // display.
    const platform::TextBackground background = platform::TextBackground::Transparent;
    bool aborted = false;
    for (std::int32_t i = 0; i < n && !aborted; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      const std::int32_t w = metrics.horizontalAdvance(QString::fromStdString(line));
      const std::int32_t x = TextLineX(t.Alignment, width, w);
      const std::int32_t y = top + i * lh;
      if (t.Effect == 1) {
        box.drawText(x, y, line, colour, background);
      } else if (t.Effect == 2) {
        box.drawText(x, y, line, colour, background);
        pb.update();
        aborted = wait(TextLineWaitMs(t.TextSpeed));
      } else if (t.Effect == 3) {
        QString written;
        for (const QString& letter : LineLetters(QString::fromStdString(line))) {
          written += letter;
          box.drawText(x, y, written.toStdString(), colour, background);
          pb.update();
          aborted = wait(TextLetterWaitMs(t.TextSpeed));
          if (aborted) break;
        }
      } else if (t.Effect == 4 || t.Effect == 5) {
        scrollTape(line, y, t.Effect == 4);
        break;  // the tapes show the first line only
      }
    }
    return aborted;
  }
};

}  // namespace

bool TPlayer::RestoreRecord(TAnimObj& record) {
  form_.ClearWindow(false);
  const std::int32_t index = DisplayIndexOf(record);
  TNavigator& navigator = form_.navigator();
  TDisplayModes& display = form_.displayModes();
  TDisplay3D& display3D = form_.display3D();
  navigator.setStepsPosition(record.Pars.Steps);
  form_.panels().RestoreInfoCorner(record.InfoCorner);
  display.RestoreLayout(record);
  navigator.setCyclingPosition(record.CyclingSpeed);
  // The record's own palette, whatever its reference held when it was made.
  TFracParams params = record.Pars.Params;
  params.Palette = &record.Pars.Palette;
  const auto restore3D = [&] {
    display3D.RestoreOptions(record.Pars);
    display.SwitchDisplay(index, false, true);
    display3D.RestoreView(record.Pars);
  };
  bool ready = true;
  if (record.Kind == ak2D) {
    form_.SetStartParams(params, false);
    navigator.setZoomQualityPosition(record.Pars.ZoomQuality);
    ready = display.SwitchDisplay(0, false, false) || display.displayMode() == TDisplayMode::Plane;
  } else if (record.Kind == ak3DRelief) {
    form_.SetStartParams(params, false);
    restore3D();
    ready = display.displayMode() == TDisplayMode::Relief;
  } else {
    restore3D();
    ready = display.displayMode() == TDisplayMode::Shaded;
  }

  TFractal* start = record.Kind == ak2D ? &form_.view() : record.Kind == ak3DRelief ? display3D.source3D() : nullptr;
  if (ready && start != nullptr) {
    // A cached image of another size (a damaged or foreign record) is not used: calculated instead.
    if (!record.Pars.Image.empty() && record.Pars.ImageSize() == start->GetBufferSize() &&
        start->GetBuffer() != nullptr) {
      std::memcpy(start->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
      start->SetState(fsCalculated);
    } else {
      form_.infoPanel().ShowStatus("Calculating ...");
      start->Calculate();
      form_.infoPanel().ShowStatus("");
    }
  }
  form_.AnimPBPaint();
  form_.animPaintBox().show();
  return ready;
}

void TPlayer::ShowTextPage(const TAnimObj& record) {
  const TAnimTxtPars& t = record.Pars.TxtPars;
  platform::PaintBoxWidget& pb = form_.animPaintBox();
  pb.show();
  const std::vector<std::string> lines = SplitTextLines(t.Text);

  QFont font(QString::fromStdString(t.FontName));
  font.setPixelSize(std::clamp(t.FontHeight, 1, 1024));
  font.setBold((t.Style & 1) != 0);
  font.setItalic((t.Style & 2) != 0);
  font.setUnderline((t.Style & 4) != 0);
  const QFont oldFont = pb.font();
  pb.setFont(font);
  const QFontMetrics metrics(font);
  platform::PaintBox& box = pb.paintBox();

  const bool opaque = t.EffectMode != 2;
  const QPoint oldPos = pb.pos();
  const QSize oldSize = pb.size();
  if (opaque) {
    // The page covers the whole window, cleared to the window's black.
    pb.move(0, 0);
    pb.setBoxSize(form_.width(), form_.height());
    box.fillRect({0, 0, form_.width(), form_.height()}, 0x000000);
  }
  const PageWriter writer{t,
                          pb,
                          box,
                          metrics,
                          pb.width(),
                          pb.height(),
                          opaque,
                          BoxColor(t.TextColor),
                          [this](std::int32_t ms) { return WaitPlay(ms); },
                          [this] { form_.AnimPBPaint(); }};
  const bool aborted = writer.writeLines(lines);
  pb.update();
  NoteFrameShown();
  if (!aborted) WaitPlay(t.TextPause * 1000);
  pb.setFont(oldFont);
  if (opaque) {
    pb.setBoxSize(oldSize.width(), oldSize.height());
    pb.move(oldPos);
  }
}

}  // namespace qv32
