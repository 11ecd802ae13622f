#include "animation/AnimationEntry.h"

#include <utility>

#include "animation/DisplayModes.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/Globals.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

AnimationHandOver::AnimationHandOver(Visit visit, AnimFormHost host) : visit_(std::move(visit)), host_(std::move(host)) {
  // The main window's Exit ends the program even while the animation window runs a loop.
  if (!host_.programEnding) host_.programEnding = [] { return ProgramEndRequested(); };
  // Each new window's composer list starts where the last one's was walked to.
  if (!host_.composerFolder) host_.composerFolder = std::make_shared<QString>();
}

AnimationHandOver::~AnimationHandOver() = default;

void AnimationHandOver::run(TMainForm& main, Qt::MouseButton button) {
  const bool kept = main.options().keepAnimWindow() && form_ != nullptr;
  if (!kept) {
    main.palettes().SetCycling(false);  // a kept window is resumed with the main window's cycling left alone
    form_.reset();
    form_ = std::make_unique<TAnimForm>(host_);
    ++created_;
  }
  TAnimForm& anim = *form_;
  // The thread choice of the moment the window is entered, before the view takes its size.
  anim.view().SetThreadCount(ThreadCount);

  bool possible = true;
  if (!kept || button == Qt::LeftButton) {
    TFracParams params;
    main.mainFractal().GetParams(params);
    TFracParams own;
    anim.GetCurrentParams(own);
    params.Width = own.Width;
    params.Height = own.Height;
    if (anim.displayModes().displayMode() == TDisplayMode::Plane) {
      possible = anim.SetStartParams(params, true);
    } else {
      anim.SetCurrentParams(params);
    }
  }

  if (!possible) {
    platform::messages().show(platform::MessageKind::Information, kAnimRatioText);
  } else {
    if (visit_) {
      visit_(anim);
    } else {
      anim.ShowModal();
    }
    if (anim.IsBookmarkSet()) {
      main.repaint();
      TFracParams current;
      main.mainFractal().GetParams(current);
      main.historySheet().AddHistory(current);
      TFracParams taken;
      anim.GetCurrentParams(taken);
      main.palettes().SelectPaletteMarker(0);
      // The record's palette stays the window's: the main fractal gets a copy of its own.
      TPalette256 palette = taken.Palette != nullptr ? *taken.Palette : main.mainFractal().GetLogPalette();
      palette.version = TPalette256::kPlatformVersion;
      taken.Palette = &palette;
      main.mainFractal().SetParams(taken);
      main.mainFractal().Calculate();
      main.MainPBPaint();
      main.views().SyncViews(kSyncAllButClearing);
      main.UpdateAll();
    }
  }
  if (!main.options().keepAnimWindow()) form_.reset();
}

std::function<void(TMainForm&, Qt::MouseButton)> AnimationWindowEntry(std::shared_ptr<AnimationHandOver> handOver) {
  return [handOver = std::move(handOver)](TMainForm& main, Qt::MouseButton button) { handOver->run(main, button); };
}

}  // namespace qv32
