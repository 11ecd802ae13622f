// The composer: files added to the play list where the selection says, the play list through
// its file and the window's buttons, playing items with the keys, and the control panel.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "animation/core/AnimFile.h"
#include "animation/core/PlayList.h"
#include "tests/animation/RecorderFixture.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Test fixture for the composer: it builds animation records, writes raw bytes to files in the
// test's temporary folder, and adds files through the composer as a double click in its file list
// would.
class Composer : public RecorderTest {
 public:
  // A 2D animation of `frames` zoom-in frames over its own start.
  TAnimObj animation(std::int32_t frames, const std::string& name) {
    TAnimObj record;
    record.Kind = ak2D;
    record.Name = name;
    record.InfoCorner = -1;
    record.ResolIndex = -1;
    record.Pars.Params = records_.make(-2, 1, 1.5L, -1.5L, kSize, kSize, ntSingle, 32);
    record.Pars.Palette = *record.Pars.Params.Palette;
    // The copied palette is repointed after the copy; the tests expect each item's Params.Palette
    // to equal the address of its own Pars.Palette.
    record.RepointPalette();
    record.Pars.Steps = 1;
    record.Pars.ZoomQuality = 4;
    // The first instruction byte holds frames - 1, so animation(3, name) gives {2, 0x02, 0x00},
    // and the play tests below count three frames for each such item; frames must lie in 1..256 to
    // fit the byte.
    record.Instructions = {static_cast<std::uint8_t>(frames - 1), 0x02, 0x00};
    return record;
  }
  // A failed open is recorded as a test failure, but the path is still returned, so the caller
  // goes on and adds a file that may be missing or empty.
  QString write(const QString& fileName, const Bytes& bytes) {
    const QString path = dir_.filePath(fileName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }
  void add(const QString& path) { form_->composer().CompFileLBDblClick(path.toStdString()); }
  QListWidget* listBox() { return find<QListWidget>("PlayListLB"); }
  // Item names in play list order, as the composer holds them, not as the list box shows them.
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (const TAnimObj& item : form_->composer().playList()) result.push_back(item.Name);
    return result;
  }
};

// Trace: a is added with the default pause 3 and b with 15. Row 1 then selects b, so the play
// list's two items go in before b and keep their own pauses 7 and -1.
TEST_F(Composer, AddedFilesGoBeforeTheSelectedLineWithThePauseChosen) {
  open();
  const QString a = write("a.qva", AnimationFileBytes(animation(2, "C:\\plays\\a.qva")));
  const QString b = write("b.qva", AnimationFileBytes(animation(2, "b.qva")));
  TPlayList two{animation(1, "p1"), animation(1, "p2")};
  two[0].Pars.Pause = 7;
  two[1].Pars.Pause = -1;
  const QString list = write("two.qvp", PlayListFileBytes(two));
  auto* pause = find<QComboBox>("PlayPauseCB");
  EXPECT_EQ(pause->currentText(), "3");

  add(a);
  pause->setCurrentIndex(11);  // "15"
  add(b);
  listBox()->setCurrentRow(1);  // before b
  add(list);
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\plays\\a.qva", "p1", "p2", "b.qva"}));
  std::vector<std::int32_t> pauses;
  for (const TAnimObj& item : form_->composer().playList()) pauses.push_back(item.Pars.Pause);
  EXPECT_EQ(pauses, (std::vector<std::int32_t>{3, 7, -1, 15}));  // a play list keeps its own
  ASSERT_EQ(listBox()->count(), 4);
  // The list box shows only the part after the last backslash, while the item's Name keeps the
  // full path.
  EXPECT_EQ(listBox()->item(0)->text(), "a.qva");
  for (const TAnimObj& item : form_->composer().playList()) EXPECT_EQ(item.Pars.Params.Palette, &item.Pars.Palette);

  // A file of another kind, or with the wrong tags, is refused and adds nothing.
  add(write("x.qvq", AnimationFileBytes(animation(1, "x"))));
  // A file that is otherwise valid, with one tag byte overwritten.
  Bytes wrongVersion = AnimationFileBytes(animation(1, "y"));
  wrongVersion[7] = '1';
  add(write("y.qva", wrongVersion));
  // Both refusals leave the four items in place and each adds one message.
  EXPECT_EQ(form_->composer().playList().size(), 4U);
  ASSERT_EQ(messages().size(), 2U);
  EXPECT_EQ(messages()[0], "Error while loading file:\npresumably wrong file type or version\n"
                           "(older QVA or QVP files are not allowed).");
}

TEST_F(Composer, APlayListRoundTripsThroughSaveNewAndLoad) {
  open();
  add(write("a.qva", AnimationFileBytes(animation(2, "a"))));
  add(write("b.qva", AnimationFileBytes(animation(3, "b"))));
  // A byte snapshot of the list as it would be saved; both the saved file and the reloaded list
  // are compared against it.
  const Bytes before = PlayListFileBytes(form_->composer().playList());
  const QString path = dir_.filePath("play.qvp");
  // Queues the answer that the next file dialog returns, so no real dialog opens.
  dialogs_.answer(path);
  form_->composer().SavePlayListBtnClick();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Save play");
  EXPECT_EQ(dialogs_.lastRequest()->defaultSuffix, "QVP");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray onDisk = file.readAll();
  EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), before);

  form_->composer().NewPlayListBtnClick();
  EXPECT_TRUE(form_->composer().playList().empty());
  EXPECT_EQ(listBox()->count(), 0);
  form_->composer().LoadPlayListBtnClick();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Load play");
  EXPECT_EQ(PlayListFileBytes(form_->composer().playList()), before);
  EXPECT_EQ(listBox()->count(), 2);

  // A refused file costs the user nothing: the list on screen stays whole.
  Bytes negativeCount = PlayListFileBytes(form_->composer().playList());
  negativeCount[8] = negativeCount[9] = negativeCount[10] = negativeCount[11] = 0xFF;  // count -1
  const struct {
    const char* file;
    Bytes bytes;
    const char* message;
  } refused[] = {{"z.qvp", AnimationFileBytes(animation(1, "z")), "No current QV32 play file."},
                 {"n.qvp", negativeCount, "Error while loading play list."}};
  for (const auto& r : refused) {
    dialogs_.answer(write(r.file, r.bytes));
    form_->composer().LoadPlayListBtnClick();
    // After each refusal the list and the list box still hold the two items loaded before it.
    EXPECT_EQ(PlayListFileBytes(form_->composer().playList()), before) << r.file;
    EXPECT_EQ(listBox()->count(), 2) << r.file;
    EXPECT_EQ(messages().back(), r.message) << r.file;
  }
}

// Order of the refusals: saving an empty list, playing it, repeating it, and then, once an item is
// added, playing while a recording is under way.
TEST_F(Composer, EmptyListsAndRecordingAreRefused) {
  open();
  form_->composer().SavePlayListBtnClick();
  form_->composer().PlayPlayListBtnClick();
  form_->composer().RepeatPlayListBtnClick();
  add(write("a.qva", AnimationFileBytes(animation(1, "a"))));
  form_->recorder().RecAnimSBClick();
  form_->composer().PlayPlayListBtnClick();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Nothing in play list to be saved.", "Nothing in play list to be played.",
                                                  "Nothing in play list to be played.",
                                                  "Please stop recording before replaying."}));
  // Saving an empty list is refused before any file name is asked for, and no refusal shows a
  // frame.
  EXPECT_EQ(dialogs_.calls(), 0);
  EXPECT_EQ(shown_, 0);
}

TEST_F(Composer, EscapeEndsOnlyTheItemAndPauseEndsThePlay) {
  open();
  find<QComboBox>("PlayPauseCB")->setCurrentIndex(0);  // "None"
  for (const char* name : {"a.qva", "b.qva", "c.qva"}) add(write(name, AnimationFileBytes(animation(3, name))));

  // onFrame_ runs after each shown frame. Escape at frame 1 ends only a; b and c still play three
  // frames each, giving 1 + 3 + 3 = 7.
  onFrame_ = [this] {
    if (shown_ == 1) key(platform::kKeyEscape);
  };
  form_->composer().PlayPlayListBtnClick();
  EXPECT_EQ(shown_, 1 + 3 + 3);
  // Playing the list leaves no recording behind.
  EXPECT_FALSE(form_->session().RecordAvailable);
  EXPECT_TRUE(form_->session().AnimRecord.Instructions.empty());
  EXPECT_EQ(find<QLabel>("StatusLab")->text(), "Total 0 sec     ");

  shown_ = 0;
  onFrame_ = [this] {
    // Frame 4 is b's first frame. Pause there ends the whole play, not just b.
    if (shown_ == 4) key(platform::kKeyPause);
  };
  form_->composer().PlayPlayListBtnClick();
  EXPECT_EQ(shown_, 4);

  // Repeated from the control panel's item until the Pause key.
  shown_ = 0;
  onFrame_ = [this] {
    if (shown_ == 20) key(platform::kKeyPause);
  };
  form_->composer().RepeatPlayListBtnClick();
  form_->composer().CtrlNextBtnMouseDown(Qt::LeftButton);
  form_->composer().CtrlRepeatBtnClick();
  // Exactly 20 frames means play went past one pass of 7 frames and stopped only at the Pause key.
  EXPECT_EQ(shown_, 20);
}

TEST_F(Composer, TheControlPanelStepsByOneOrByATenthOfTheWay) {
  open();
  TPlayList items;
  for (int i = 0; i < 21; ++i) items.push_back(animation(1, "/plays/item" + std::to_string(i) + ".qva"));
  dialogs_.answer(write("many.qvp", PlayListFileBytes(items)));
  form_->composer().LoadPlayListBtnClick();
  form_->composer().RepeatPlayListBtnClick();
  auto* item = find<QLabel>("PlayItemLab");
  auto* file = find<QLabel>("PlayFileLab");
  EXPECT_EQ(item->text(), "1 / 21");
  EXPECT_EQ(file->text(), "item0.qva");
  struct Step {
    bool next;
    Qt::MouseButton button;
    std::int32_t expected;
  };
  // With 21 items a right click steps by 2 and a left click by 1. Stepping back from item 0 stays
  // at 0, so the trace runs 0, 2, 3, 2, 4, 6, 8, 10, 12, 10.
  const std::vector<Step> steps{{false, Qt::RightButton, 0},  {true, Qt::RightButton, 2},
                                {true, Qt::LeftButton, 3},    {false, Qt::LeftButton, 2},
                                {true, Qt::RightButton, 4},   {true, Qt::RightButton, 6},
                                {true, Qt::RightButton, 8},   {true, Qt::RightButton, 10},
                                {true, Qt::RightButton, 12},  {false, Qt::RightButton, 10}};
  for (const Step& s : steps) {
    if (s.next) {
      form_->composer().CtrlNextBtnMouseDown(s.button);
    } else {
      form_->composer().CtrlPrevBtnMouseDown(s.button);
    }
    EXPECT_EQ(form_->composer().currentItem(), s.expected);
  }
  // The label counts from 1 and shows the file name without its folder.
  EXPECT_EQ(item->text(), "11 / 21");
  EXPECT_EQ(file->text(), "item10.qva");
  form_->composer().CtrlRunBtnClick();  // item 10 alone
  // Item 10 has one frame, so running it alone shows exactly one.
  EXPECT_EQ(shown_, 1);
}

TEST_F(Composer, FractalFilesBecomePicturesWithPixelsOnlyFromAQvf) {
  open();
  TFractal source(TFractalKind::OffScreen);
  source.SetParams(records_.make(-2, 1, 1.5L, -1.5L, 96, 72, ntSingle, 40));
  source.Calculate();
  source.SetState(fsDisplayed);  // only a shown picture is saved
  const Bytes pixels = Pixels(source);
  const QString qvf = dir_.filePath("pic.qvf");
  const QString qvr = dir_.filePath("pic.qvr");
  // The third argument is true for the qvf and false for the qvr. Only the qvf item is expected to
  // carry the calculated pixels.
  ASSERT_TRUE(source.SaveToFile(qvf.toStdString(), 0, true));
  ASSERT_TRUE(source.SaveToFile(qvr.toStdString(), 0, false));
  find<QComboBox>("PlayPauseCB")->setCurrentIndex(21);  // "Esc"
  add(qvf);
  add(qvr);
  ASSERT_EQ(form_->composer().playList().size(), 2U);
  for (const TAnimObj& item : form_->composer().playList()) {
    EXPECT_EQ(item.Kind, akPicture);
    EXPECT_EQ(item.FullSize, 1);
    EXPECT_EQ(item.InfoCorner, -1);
    EXPECT_EQ(item.ResolIndex, -1);
    // The "Esc" choice becomes pause -1 on each added picture.
    EXPECT_EQ(item.Pars.Pause, -1);
    EXPECT_EQ(item.Pars.Params.Width, 96);
    EXPECT_EQ(item.Pars.Params.Palette, &item.Pars.Palette);
  }
  EXPECT_EQ(form_->composer().playList()[0].Name, qvf.toStdString());
  EXPECT_EQ(form_->composer().playList()[0].Pars.Image, pixels);
  EXPECT_TRUE(form_->composer().playList()[1].Pars.Image.empty());  // calculated when played
  EXPECT_EQ(listBox()->item(1)->text(), "pic.qvr");
}

TEST_F(Composer, ARepeatedPlayWithoutAnimationsEndsAfterOnePass) {
  open();
  // Text pages shown at once and not held: nothing in them can meet the Pause key.
  TAnimObj page;
  page.Kind = akTextPage;
  page.Pars.TxtPars.Text = "-";
  page.Pars.TxtPars.Effect = 1;
  const TPlayList pages(3, page);
  dialogs_.answer(write("pages.qvp", PlayListFileBytes(pages)));
  form_->composer().LoadPlayListBtnClick();
  ASSERT_EQ(form_->composer().playList().size(), 3U);
  form_->composer().RepeatPlayListBtnClick();
  // The text pages use Effect 1.
  form_->composer().CtrlRepeatBtnClick();  // would never return if it kept repeating
  EXPECT_EQ(find<QLabel>("StatusLab")->text(), "Total 0 sec     ");
}

TEST_F(Composer, RightClickDeselectsAndBothButtonsDelete) {
  open();
  for (const char* name : {"a.qva", "b.qva", "c.qva"}) add(write(name, AnimationFileBytes(animation(1, name))));
  listBox()->setCurrentRow(1);
  // With the first argument false, only the selection is cleared and no item is removed.
  form_->composer().PlayListLBMouseDown(false, true);
  EXPECT_TRUE(listBox()->selectedItems().isEmpty());
  EXPECT_EQ(form_->composer().playList().size(), 3U);
  listBox()->setCurrentRow(1);
  // With both arguments true, the selected row 1, b, is deleted from the play list and from the
  // list box.
  form_->composer().PlayListLBMouseDown(true, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.qva", "c.qva"}));
  EXPECT_EQ(listBox()->count(), 2);
}

// A flight saved under a name in Cyrillic letters, in a folder named so too, is listed, added,
// saved in a play list, loaded back and played under the name it was saved with.
TEST_F(Composer, AFlightNamedInCyrillicPlaysFromAReloadedPlayList) {
  // Restores the global DirectoryList when the test ends, also when an ASSERT returns early, so
  // later tests see the list unchanged.
  const struct KeptDirectories {
    std::vector<std::string> saved = DirectoryList;
    ~KeptDirectories() { DirectoryList = saved; }
  } kept;
  // Документы/qv32
  const QString folder = dir_.filePath(QStringLiteral("\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b/qv32"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // Every directory index up to kBuffersDirectory resolves to the Cyrillic folder, so the save and
  // load dialogs and the composer's file list all work there.
  DirectoryList.assign(kBuffersDirectory + 1, folder.toStdString());
  const QString flightName = QStringLiteral("\u043f\u043e\u043b\u0451\u0442.QVA");  // полёт.QVA
  const QString flightPath = QDir(folder).filePath(flightName);

  open();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  find<QComboBox>("PlayPauseCB")->setCurrentIndex(0);  // "None"
  const auto click = [this](const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); };
  click("RecAnimSB");
  form_->navigator().NavButtonClick(1);
  form_->navigator().NavButtonClick(1);
  click("StopAnimSB");
  click("PlayAnimSB");
  // The frames of the recorded flight's replay; the reloaded play list must reproduce them
  // exactly, and more than one frame makes that comparison meaningful.
  const std::vector<Bytes> flown = played_;
  ASSERT_GT(flown.size(), 1U);
  dialogs_.answer(flightPath);
  click("SaveAnimBtn");
  ASSERT_EQ(status(), "Saved        ");

  find<QTabWidget>("AnimationPC")->setCurrentWidget(find<QWidget>("ComposerSheet"));
  auto* files = find<QListWidget>("CompFileLB");
  // The saved flight must appear in the composer's file list under its Cyrillic name, exactly
  // once.
  const QList<QListWidgetItem*> listed = files->findItems(flightName, Qt::MatchExactly);
  ASSERT_EQ(listed.size(), 1);
  files->scrollToItem(listed[0]);
  const QPoint at = files->visualItemRect(listed[0]).center();
  // A real click and double click on the item's centre goes through the list widget itself, not
  // through the fixture's add().
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(listBox()->count(), 1);
  EXPECT_EQ(listBox()->item(0)->text().toStdString(), flightName.toStdString());

  const QString playPath = QDir(folder).filePath(QStringLiteral("\u043f\u043e\u043b\u0451\u0442\u044b.QVP"));
  dialogs_.answer(playPath);
  click("SavePlayListBtn");
  click("NewPlayListBtn");
  ASSERT_EQ(listBox()->count(), 0);
  click("LoadPlayListBtn");
  ASSERT_EQ(listBox()->count(), 1);
  EXPECT_EQ(listBox()->item(0)->text().toStdString(), flightName.toStdString());
  ASSERT_EQ(names().size(), 1U);
  // The reloaded item keeps the full path as its Name, while the list box shows only the file
  // name.
  EXPECT_EQ(names()[0], flightPath.toStdString());

  played_.clear();
  click("PlayPlayListBtn");
  EXPECT_EQ(played_, flown);
  click("RepeatPlayListBtn");
  EXPECT_EQ(find<QLabel>("PlayFileLab")->text().toStdString(), flightName.toStdString());
  // No step of the round trip may raise a message.
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace qv32::testing
