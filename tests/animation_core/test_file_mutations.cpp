// Seeded mutants of valid animation, play-list and text-page files: each is refused with one of
// its format's messages and leaves the target as it was, or is accepted with a target that writes
// a file which reads back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "animation/core/AnimFile.h"
#include "animation/core/AnimRecord.h"
#include "animation/core/PlayList.h"
#include "animation/core/TextPage.h"
#include "numerics/Globals.h"
#include "tests/support/FileMutator.h"

namespace qv32 {
namespace {

using test::Mutant;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMutantsPerFormat = 2000;

// ---- Valid files, written by the program's own writers ----

TPalette256 RampPalette() {
  TPalette256 p;
  for (std::size_t i = 0; i < p.entries.size(); ++i)
    p.entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(~i), 0};
  return p;
}

// A 2D record whose 3 x 2 start image is stored in palette mode, so that a true-colour display
// converts it on reading.
TAnimObj Zoom2D() {
  TAnimObj r;
  r.Kind = ak2D;
  r.Name = "zoom.QVA";
  r.FullSize = 1;
  r.InfoCorner = 2;
  r.ResolIndex = -1;
  r.Pars.Params.Width = 3;
  r.Pars.Params.Height = 2;
  r.Pars.Params.ColorMode = 1;
  r.Pars.Params.FractalType = 2;
  r.Pars.Params.Iterations = 400;
  r.Pars.Params.ColorCount = 100;
  r.Pars.Params.BlockSize = 4;
  r.Pars.Palette = RampPalette();
  r.RepointPalette();
  r.Pars.Steps = 12;
  r.Pars.Pause = 3;
  r.Pars.Image = {1, 2, 3, 0, 4, 5, 6, 0};
  r.Pars.ZoomQuality = 2;
  r.Pars.Relief = 0.5F;
  r.Pars.Rotation = {10.0F, 20.0F, 30.0F, 0.0F};
  r.Pars.Scale = {1.0F, 1.0F, 1.0F, 0.0F};
  r.Instructions = {0, 2, 0, 4, 0x80, 0, 9};
  return r;
}

// A picture of 2 x 2 high-colour pixels.
TAnimObj Picture() {
  TAnimObj r = Zoom2D();
  r.Kind = akPicture;
  r.Name = "pic.QVF";
  r.Pars.Params.Width = 2;
  r.Pars.Params.ColorMode = 2;
  r.Pars.Image = {1, 2, 3, 4, 5, 6, 7, 8};
  r.Instructions.clear();
  return r;
}

TAnimObj TextPage() {
  TAnimObj r;
  r.Kind = akTextPage;
  r.Name = "\"Hello\"";
  r.Pars.TxtPars = {"Hello|w\u00f6rld", "Arial", 1, 64, 0x00FFFF, 3, 2, 0, 5, 4, 1.5F};
  return r;
}

TTextDefinition Definition() {
  TTextDefinition d;
  d.Text = "Caf\u00e9|line";
  d.FontName = "Times New Roman";
  d.Effect = 3;
  d.Height = 15;
  d.Color = 9;
  return d;
}

// ---- What every mutant of every format must give ----

// One format: a valid file and the check every mutant of it must pass.
using Format = test::MutationFormat;

// How a format reads and writes its target.
template <typename Target>
struct Codec {
  std::function<std::optional<AnimFileMessage>(std::span<const std::uint8_t>, Target&)> read;
  std::function<Bytes(const Target&)> write;
  // Every field of the target as bytes: equal before and after a refused load.
  std::function<Bytes(const Target&)> fingerprint;
  // What an accepted target must hold beyond reading back (palette references, say).
  std::function<bool(const Target&)> usable;
};

// The check of a format whose refusals say one of `errors`. The load starts from another target
// than the file's, so that a half-applied file would show.
template <typename Target>
Format MakeFormat(std::string name, Bytes file, const Target& before, Codec<Target> codec,
                  std::vector<AnimFileMessage> errors) {
  auto check = [before, codec, errors](const Mutant& m) {
    Target target = before;
    const Bytes untouched = codec.fingerprint(target);
    const std::optional<AnimFileMessage> message = codec.read(m.bytes, target);
    if (message) {
      EXPECT_NE(std::find(errors.begin(), errors.end(), *message), errors.end()) << message->text;
      EXPECT_EQ(codec.fingerprint(target), untouched);
      return;
    }
    EXPECT_TRUE(codec.usable(target));
    const Bytes again = codec.write(target);
    Target reread = before;
    const std::optional<AnimFileMessage> second = codec.read(again, reread);
    EXPECT_FALSE(second) << second->text;
    EXPECT_EQ(codec.write(reread), again);
  };
  return {std::move(name), std::move(file), std::move(check)};
}

Bytes RecordBytes(const TAnimObj& r) {
  platform::ByteWriter out;
  r.WriteRecord(out);
  return out.take();
}

// A record as every kind stores it, so that a field only another kind keeps is compared too.
Bytes RecordFingerprint(const TAnimObj& r) {
  TAnimObj asFractal = r;
  asFractal.Kind = ak2D;
  TAnimObj asText = r;
  asText.Kind = akTextPage;
  Bytes all = RecordBytes(asFractal);
  const Bytes text = RecordBytes(asText);
  all.insert(all.end(), text.begin(), text.end());
  all.push_back(r.Kind);
  return all;
}

bool OwnsItsPalette(const TAnimObj& r) { return r.Kind == akTextPage || r.Pars.Params.Palette == &r.Pars.Palette; }

Format AnimationFormat(std::string name, const TAnimObj& stored) {
  const Codec<TAnimObj> codec{ReadAnimationFile, AnimationFileBytes, RecordFingerprint, OwnsItsPalette};
  const TAnimObj before = stored.Kind == akTextPage ? Picture() : TextPage();
  return MakeFormat(std::move(name), AnimationFileBytes(stored), before, codec,
                    {kAnimNoProductFile, kAnimNoAnimationFile, kAnimOldVersion, kAnimLoadFailed});
}

Format PlayListFormat() {
  Codec<TPlayList> codec{
      ReadPlayListFile, PlayListFileBytes,
      [](const TPlayList& list) {
        Bytes all;
        for (const TAnimObj& r : list) {
          const Bytes one = RecordFingerprint(r);
          all.insert(all.end(), one.begin(), one.end());
        }
        return all;
      },
      [](const TPlayList& list) { return std::all_of(list.begin(), list.end(), OwnsItsPalette); }};
  return MakeFormat("play list", PlayListFileBytes({Zoom2D(), TextPage(), Picture(), TextPage()}),
                    TPlayList{Picture()}, codec,
                    {kPlayNoProductFile, kPlayNoPlayFile, kPlayWrongVersion, kPlayLoadFailed});
}

Format TextDefinitionFormat() {
  Codec<TTextDefinition> codec{
      ReadTextDefinitionFile, TextDefinitionFileBytes, TextDefinitionFileBytes,
      [](const TTextDefinition& d) { return d.IndexesValid(); }};
  TTextDefinition before;
  before.Text = "before";
  return MakeFormat("text page", TextDefinitionFileBytes(Definition()), before, codec,
                    {kTextNoProductFile, kTextNoDefinitionFile, kTextLoadFailed});
}

class AnimationFileMutations : public ::testing::Test {
 protected:
  void SetUp() override { ScreenColorMode = 4; }  // palette and high-colour images are converted
  void TearDown() override { ScreenColorMode = saved_; }

 private:
  std::int32_t saved_ = ScreenColorMode;
};

TEST_F(AnimationFileMutations, EveryMutantIsRefusedWholeOrReadsBackAsWritten) {
  const std::vector<Format> formats = {AnimationFormat("2D animation", Zoom2D()),
                                       AnimationFormat("picture", Picture()),
                                       AnimationFormat("text page record", TextPage()), PlayListFormat(),
                                       TextDefinitionFormat()};
  test::MutateEachFormat(formats, 20261212, kMutantsPerFormat);
}

}  // namespace
}  // namespace qv32
