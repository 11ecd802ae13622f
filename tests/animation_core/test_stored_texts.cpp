// Texts of every script in the animation file, the play list and the text definition: what the
// single-byte set holds is written as it always was, everything else comes back as typed.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation/core/AnimFile.h"
#include "animation/core/PlayList.h"
#include "animation/core/TextPage.h"
#include "tests/animation_core/LayoutSupport.h"
#include "tests/support/TextsOfEveryScript.h"

namespace qv32 {
namespace {

using testing::ScriptText;
using testing::TextsOfEveryScript;
using testing_support::Bytes;
using testing_support::Layout;

const Bytes kProduct{'Q', 'V', '3', '2'};

Bytes quoted(const Bytes& text) {
  Bytes q{'"'};
  q.insert(q.end(), text.begin(), text.end());
  q.push_back('"');
  return q;
}

Bytes tail(const Bytes& bytes, std::size_t from) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
}

// A flight whose file lies in a folder and under a name of the given text.
TAnimObj flight(const std::string& text) {
  TAnimObj r;
  r.Kind = ak3DShaded;  // replays from its stored stream, so the play list takes it as it is
  r.Name = "/home/u/" + text + "/" + text + ".QVA";
  r.Pars.Image = {1, 2, 3};
  return r;
}

TAnimObj textPage(const std::string& text) {
  TAnimObj r;
  r.Kind = akTextPage;
  r.Name = "\"" + text + "\"";
  r.Pars.TxtPars.Text = text;
  r.Pars.TxtPars.FontName = text;
  r.Pars.TxtPars.Effect = 1;
  return r;
}

TTextDefinition definition(const std::string& text) {
  TTextDefinition d;
  d.Text = text;
  d.FontName = text;
  return d;
}

Bytes flightName(const Bytes& text) {
  Bytes name{'/', 'h', 'o', 'm', 'e', '/', 'u', '/'};
  name.insert(name.end(), text.begin(), text.end());
  name.push_back('/');
  name.insert(name.end(), text.begin(), text.end());
  for (const char c : std::string(".QVA")) name.push_back(static_cast<std::uint8_t>(c));
  return name;
}

TEST(StoredTexts, WesternTextsKeepTheirBytesAndEveryOtherComesBackAsTyped) {
  // The same records with empty texts give the bytes behind the texts, which do not change.
  const Bytes flightRest = tail(AnimationFileBytes(flight("")), 8 + 2 + 4 + flightName({}).size());
  const Bytes pageRest = tail(PlayListFileBytes({textPage("")}), 12 + 2 + 3 * 4 + 2);
  const Bytes definitionRest = tail(TextDefinitionFileBytes(definition("")), 8 + 2 * 4);

  for (const ScriptText& s : TextsOfEveryScript()) {
    SCOPED_TRACE(s.script);
    const Bytes qva = AnimationFileBytes(flight(s.text));
    const Bytes qvp = PlayListFileBytes({flight(s.text), textPage(s.text)});
    const Bytes qvt = TextDefinitionFileBytes(definition(s.text));

    if (s.westernBytes) {
      const Bytes& w = *s.westernBytes;
      const Bytes flightRecord = Layout{}.u8(ak3DShaded).u8(0).counted(flightName(w)).bytes(flightRest).b;
      EXPECT_EQ(qva, Layout{}.raw(kProduct).raw({'A', '0', '0', '2'}).bytes(flightRecord).b);
      EXPECT_EQ(qvp, Layout{}
                         .raw(kProduct)
                         .raw({'Y', '0', '0', '1'})
                         .i32(2)
                         .bytes(flightRecord)
                         .u8(akTextPage)
                         .u8(0)
                         .counted(quoted(w))
                         .counted(w)
                         .counted(w)
                         .bytes(pageRest)
                         .b);
      EXPECT_EQ(qvt, Layout{}.raw(kProduct).raw({'T', '0', '0', '1'}).counted(w).counted(w).bytes(definitionRest).b);
    }

    TAnimObj readFlight;
    ASSERT_EQ(ReadAnimationFile(qva, readFlight), std::nullopt);
    EXPECT_EQ(readFlight.Name, flight(s.text).Name);

    TPlayList list;
    ASSERT_EQ(ReadPlayListFile(qvp, list), std::nullopt);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].Name, flight(s.text).Name);
    EXPECT_EQ(list[1].Name, textPage(s.text).Name);
    EXPECT_EQ(list[1].Pars.TxtPars.Text, s.text);
    EXPECT_EQ(list[1].Pars.TxtPars.FontName, s.text);

    TTextDefinition readDefinition;
    ASSERT_EQ(ReadTextDefinitionFile(qvt, readDefinition), std::nullopt);
    EXPECT_EQ(readDefinition.Text, s.text);
    EXPECT_EQ(readDefinition.FontName, s.text);
  }
}

}  // namespace
}  // namespace qv32
