// The quaternion fractal files of 4D mode: the parameters, with the picture on the main paint box
// (".QVO") or without (".QVQ"), and loading them back into the quaternion box and the main picture.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "mainwin/FourD.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/QV32Main.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/QuatFrac.h"

namespace qv32 {

bool FourDFeature::quatCalculated() const { return FourDObjects && Quat.quat && Quat.quat->GetState() == 2; }

bool FourDFeature::SaveQuaternion(const std::filesystem::path& file, bool withPicture) {
  if (!FourDMode || !Quat.quat) return false;
  TFractal& main = form_.mainFractal();
  const auto pictureBytes = static_cast<std::size_t>(std::max(main.GetBufferSize(), 0));
  const std::span<const std::uint8_t> picture(main.GetBuffer(), pictureBytes);
  Quat.quat->SaveToFile(file, picture, withPicture);
  Quat.quat->SetError(0);  // the engine has shown its own message
  return true;
}

void FourDFeature::LoadQuaternion(const std::filesystem::path& file) {
  if (!FourDObjects || !Quat.quat) return;
  TQuatFrac& quat = *Quat.quat;
  std::vector<std::uint8_t> picture;
  TQuatPictureSize size;
  std::int32_t bytes = quat.LoadFromFile(file, picture, size);
  TFractal& fractal = form_.mainFractal();
  if (bytes > 0) {
    fractal.SetSizeRec(TSize{size.Width, size.Height});
    const auto need =
        static_cast<std::size_t>(RowBytes(ScreenColorMode, size.Width)) * static_cast<std::size_t>(size.Height);
    if (fractal.GetWidth() != size.Width || fractal.GetHeight() != size.Height ||
        static_cast<std::size_t>(fractal.GetBufferSize()) < need || picture.size() < need) {
      // A picture beyond the size limits has no buffer to go to; the parameters stay loaded.
      fractal.SetError(0);
      bytes = 0;
    } else {
      std::copy_n(picture.begin(), need, fractal.GetBuffer());
      const TQuatFrac::PaletteRef palette = quat.GetPalette();
      fractal.SetPalette(palette.count, palette.palette);
      form_.followMainFractalSize();
      fractal.Display();
      form_.setForeignPicture(true);
      form_.mainPaintBox().update();
    }
  }
  const std::int32_t error = quat.GetError();
  if (bytes <= 0) {
    // The old picture must not come back with the next repaint.
    fractal.SetState(fsChanged);
    if (error == 0) {
      platform::PaintBox& box = form_.mainPaintBox().paintBox();
      box.fillRect({0, 0, box.width(), box.height()}, box.backgroundColor());
      form_.mainPaintBox().update();
      form_.setForeignPicture(false);
    } else {
      quat.SetError(0);
    }
  }
  // A file refused at its tags applied nothing: the box keeps what the user had.
  if (error != kQuatErrNotQuat && error != kQuatErrNotQV32) ShowQuatParams(bytes > 0);
}

}  // namespace qv32
