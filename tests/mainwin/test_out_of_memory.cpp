// Running out of memory while the window creates its objects: this program replaces the global
// allocation functions so that one chosen allocation fails.
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "MainFormFixture.h"
#include "mainwin/MainMessages.h"
#include "mainwin/QV32Start.h"

namespace {
std::atomic<std::size_t> failingSize{0};
}

void* operator new(std::size_t size) {
  std::size_t armed = size;
  if (size != 0 && failingSize.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qv32::testing {
namespace {

TEST_F(MainFormTest, MemoryRunningOutWhileCreatingTheFractalsStopsCreation) {
  failingSize = sizeof(TFractal);  // the first fractal object that is made
  TMainForm& form = create();
  failingSize = 0;
  EXPECT_FALSE(form.created());
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), std::string(kNotEnoughMemoryText).append("0"));
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_NE(ProgramExitStatus(), 0);
  find<QWidget>("CalcBtn")->setFocus();
  clickCalculate();  // the handlers of a half-made window do nothing
  form_.reset();
  EXPECT_EQ(environment_.loads, 0);
  EXPECT_EQ(environment_.saves, 0);
}

}  // namespace
}  // namespace qv32::testing

namespace qv32::testing {
namespace {

TEST_F(MainFormTest, AnExceptionWhileTheWindowIsMadeIsShownAndEndsTheProgram) {
  MainFormHost host;
  host.environment = &environment_;
  host.displayBitsPerPixel = []() -> std::int32_t { throw std::runtime_error("display gone"); };
  EXPECT_EQ(RunMainWindow(std::move(host)), 1);
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(recorder_->lastText(), kUndetectableErrorText);
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_EQ(environment_.saves, 0);
}

}  // namespace
}  // namespace qv32::testing
