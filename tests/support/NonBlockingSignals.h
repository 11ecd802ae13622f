#pragma once
// A blocking signal socket stops the event loop in the read of an empty socket and the signal
// handler in the write to a full one. Tests check the flag before anything reads, so that such
// a fault fails them at once instead of hanging them.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/SignalPipe.h"

namespace qv32::testing {

inline ::testing::AssertionResult NonBlocking(const platform::SignalPipe& pipe) {
  if ((::fcntl(pipe.readEnd(), F_GETFL) & O_NONBLOCK) != 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the signal socket blocks";
}

// For a test whose socket lies inside another object: a pipe made as that object makes its own.
// Only one pipe may exist at a time, so this one is gone before the test makes its own.
inline ::testing::AssertionResult SignalPipesDoNotBlock() {
  const platform::SignalPipe probe(std::initializer_list<int>{});
  return NonBlocking(probe);
}

}  // namespace qv32::testing
