// The window's side of a play: restoring an animation record's settings and starting image,
// showing a picture item, and showing a text page: the lines in the page's font, colour and
// alignment, written with one of five effects, then the page's pause.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <cstring>
#include <functional>

#include "animation/Animation.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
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

  void scrollTape(const std::string& line, std::int32_t y, bool letters) const {
    // Only the tape of an opaque page draws its cells, which wipe its own trail.
    const platform::TextBackground tapeBackground =
        opaque ? platform::TextBackground::Opaque : platform::TextBackground::Transparent;
    const QString text = QString::fromStdString(line);
    const std::int32_t w = metrics.horizontalAdvance(text);
    std::int32_t x = width;
    qsizetype k = 0;
    do {
      if (letters && !text.isEmpty()) {
        x -= std::max(metrics.horizontalAdvance(text.at(k)), 1);
        k = (k + 1) % text.size();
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
        const QString text = QString::fromStdString(line);
        for (qsizetype k = 1; k <= text.size() && !aborted; ++k) {
          box.drawText(x, y, text.left(k).toStdString(), colour, background);
          pb.update();
          aborted = wait(TextLetterWaitMs(t.TextSpeed));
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

void TAnimForm::setPlaying(bool playing) {
  // While a play runs the background stays as it is, so frames do not flicker.
  AnimPB->setVisible(!playing);
  EraseEnabled = !playing;
}

void TAnimForm::PlayResolution(std::uint8_t item) {
  if (item < ResolCB->count()) {
    ResolCB->setCurrentIndex(item);
    ApplyResolution(true);
  }
}

bool TAnimForm::RestoreRecord(TAnimObj& record) {
  ClearWindow(false);
  const std::int32_t index = DisplayIndexOf(record);
  navigator_->setStepsPosition(record.Pars.Steps);
  if (record.InfoCorner >= 0) {
    InfoBoxed = record.InfoCorner > 0 ? 1 : 0;
    InfoBoxedCB->setChecked(InfoBoxed != 0);
    InfoPanel->setVisible(InfoBoxed != 0);
    if (record.InfoCorner > 0 && record.InfoCorner <= 4) {
      InfoPanelCorner = record.InfoCorner;
      PlaceInfoPanel(InfoPanelCorner);
    }
  }
  FullSizedCB->setChecked(record.FullSize != 0);
  FullSizedCBClick();
  Is4x3 = record.Aspect43;
  if (record.ResolIndex >= 0 && record.ResolIndex < ResolCB->count()) {
    ResolCB->setCurrentIndex(record.ResolIndex);
    ApplyResolution(false);
  }
  navigator_->setCyclingPosition(record.CyclingSpeed);
  // The record's own palette, whatever its reference held when it was made.
  TFracParams params = record.Pars.Params;
  params.Palette = &record.Pars.Palette;
  const auto restore3D = [&] {
    if (SolidCB != nullptr) SolidCB->setChecked(record.Pars.Solid != 0);
    if (SolidStyleCB != nullptr) SolidStyleCB->setCurrentIndex(record.Pars.SolidStyle);
    if (PerspectCB != nullptr) PerspectCB->setChecked(record.Pars.Perspective != 0);
    if (InsideCB != nullptr) InsideCB->setCurrentIndex(record.Pars.InsideColor);
    if (OutsideCB != nullptr) OutsideCB->setCurrentIndex(record.Pars.OutsideColor);
    if (ReliefME != nullptr) ReliefME->setText(QString::fromStdString(FloatToPlainStr(record.Pars.Relief)));
    if (SrcDstME != nullptr) SrcDstME->setText(QString::number(record.Pars.Ratio));
    SwitchDisplay(index, false, true);
    if (Transform) {
      Transform->SetRotation(record.Pars.Rotation);
      Transform->SetViewStep(record.Pars.Scale);
    }
  };
  bool ready = true;
  if (record.Kind == ak2D) {
    SetStartParams(params, false);
    navigator_->setZoomQualityPosition(record.Pars.ZoomQuality);
    ready = SwitchDisplay(0, false, false) || DisplayMode == 1;
  } else if (record.Kind == ak3DRelief) {
    SetStartParams(params, false);
    restore3D();
    ready = DisplayMode == 2;
  } else {
    restore3D();
    ready = DisplayMode == 3;
  }

  TFractal* start = record.Kind == ak2D ? View.get() : record.Kind == ak3DRelief ? Source3D.get() : nullptr;
  if (ready && start != nullptr) {
    // A cached image of another size (a damaged or foreign record) is not used: calculated instead.
    if (!record.Pars.Image.empty() && record.Pars.ImageSize() == start->GetBufferSize() &&
        start->GetBuffer() != nullptr) {
      std::memcpy(start->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
      start->SetState(fsCalculated);
    } else {
      info_->ShowStatus("Calculating ...");
      start->Calculate();
      info_->ShowStatus("");
    }
  }
  AnimPBPaint();
  AnimPB->show();
  return ready;
}

void TAnimForm::PlayPicture(TAnimObj& record) {
  const std::uint8_t oldMode = DisplayMode, old4x3 = Is4x3, oldFull = FullSized;
  TFracParams params = record.Pars.Params;
  params.Palette = &record.Pars.Palette;
  DisplayMode = 4;
  const float ratio =
      params.Width != 0 ? static_cast<float>(params.Height) / static_cast<float>(params.Width) : 0.0F;
  Is4x3 = ratio >= 0.7F && ratio <= 0.8F ? 1 : 0;
  FullSized = 1;
  // The picture is placed by its own size, not the view's.
  const TFracParams viewParams = CurParams;
  CurParams.Width = params.Width;
  CurParams.Height = params.Height;
  PlacePicture(false);
  CurParams = viewParams;

  // The picture is a fractal drawing on the animation's paint box: with the record's pixels
  // when they fit its size, else calculated.
  PictureFractal = std::make_unique<TFractal>(&AnimPB->paintBox(), false);
  PictureFractal->SetPrecisionMode(1);
  if (PictureFractal->GetColorMode() != ScreenColorMode) PictureFractal->SetColorMode(static_cast<TColorMode>(ScreenColorMode));
  PictureFractal->SetParams(params);
  if (params.Width > 0 && params.Height > 0) PictureFractal->SetSizeNoCheck(TSize{params.Width, params.Height});
  if (!record.Pars.Image.empty() && record.Pars.ImageSize() == PictureFractal->GetBufferSize() &&
      PictureFractal->GetBuffer() != nullptr) {
    std::memcpy(PictureFractal->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
    PictureFractal->SetState(fsCalculated);
  } else {
    PictureFractal->Calculate();
  }
  ClearWindow(false);
  AnimPB->show();
  AnimPBPaint();
  player_->NoteFrameShown();
  player_->WaitPlay(record.Pars.Pause * 1000);

  PictureFractal.reset();
  DisplayMode = oldMode;
  Is4x3 = old4x3;
  FullSized = oldFull;
  PlacePicture(true);
}

void TAnimForm::ShowTextPage(const TAnimObj& record) {
  const TAnimTxtPars& t = record.Pars.TxtPars;
  AnimPB->show();
  const std::vector<std::string> lines = SplitTextLines(t.Text);

  QFont font(QString::fromStdString(t.FontName));
  font.setPixelSize(std::clamp(t.FontHeight, 1, 1024));
  font.setBold((t.Style & 1) != 0);
  font.setItalic((t.Style & 2) != 0);
  font.setUnderline((t.Style & 4) != 0);
  const QFont oldFont = AnimPB->font();
  AnimPB->setFont(font);
  const QFontMetrics metrics(font);
  platform::PaintBox& box = AnimPB->paintBox();

  const bool opaque = t.EffectMode != 2;
  const QPoint oldPos = AnimPB->pos();
  const QSize oldSize = AnimPB->size();
  if (opaque) {
    // The page covers the whole window, cleared to the window's black.
    AnimPB->move(0, 0);
    AnimPB->setBoxSize(width(), height());
    box.fillRect({0, 0, width(), height()}, 0x000000);
  }
  const PageWriter writer{t,
                          *AnimPB,
                          box,
                          metrics,
                          AnimPB->width(),
                          AnimPB->height(),
                          opaque,
                          BoxColor(t.TextColor),
                          [this](std::int32_t ms) { return player_->WaitPlay(ms); },
                          [this] { AnimPBPaint(); }};
  const bool aborted = writer.writeLines(lines);
  AnimPB->update();
  player_->NoteFrameShown();
  if (!aborted) player_->WaitPlay(t.TextPause * 1000);
  AnimPB->setFont(oldFont);
  if (opaque) {
    AnimPB->setBoxSize(oldSize.width(), oldSize.height());
    AnimPB->move(oldPos);
  }
}

}  // namespace qv32
