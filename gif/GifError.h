#pragma once
// The one exception type of the GIF library. Its texts are fixed English sentences that callers
// may show as they are.
#include <stdexcept>
#include <string>

namespace qv32::gif {

class EGifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qv32::gif
