/*
 * Writes and checks animation file bytes: product tag, version tag, then one TAnimObj record.
 * Loading sends the whole file through the same check as in-memory bytes; saving first stores the
 * absolute path in Name, so the name goes into the file. Failures map to fixed messages.
 */
#include "animation/core/AnimFile.h"

#include <algorithm>
#include <system_error>

#include "platform/ByteIO.h"
#include "platform/FileIO.h"

namespace qv32 {
namespace {

// Also false when the lengths differ, so a short view never matches.
bool tagMatches(std::span<const std::uint8_t> bytes, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin(), bytes.end(),
                    [](char t, std::uint8_t b) { return static_cast<std::uint8_t>(t) == b; });
}

}  // namespace

std::vector<std::uint8_t> AnimationFileBytes(const TAnimObj& record) {
  platform::ByteWriter out;
  out.fixedText(kAnimProductTag, kAnimProductTag.size());
  out.fixedText(kAnimVersionTag, kAnimVersionTag.size());
  record.WriteRecord(out);
  return out.take();
}

std::optional<AnimFileMessage> ReadAnimationFile(std::span<const std::uint8_t> bytes, TAnimObj& record) {
  platform::ByteReader in(bytes);
  const std::span<const std::uint8_t> product = in.view(kAnimProductTag.size());
  if (!in.ok() || !tagMatches(product, kAnimProductTag)) return kAnimNoProductFile;
  const std::span<const std::uint8_t> version = in.view(kAnimVersionTag.size());
  // The first version byte alone decides whether this is an animation file; the same first byte
  // with a different rest means an older version.
  if (!in.ok() || version[0] != static_cast<std::uint8_t>(kAnimVersionTag[0])) return kAnimNoAnimationFile;
  if (!tagMatches(version, kAnimVersionTag)) return kAnimOldVersion;
  if (!record.ReadRecord(in)) return kAnimLoadFailed;
  return std::nullopt;
}

std::optional<AnimFileMessage> LoadAnimation(const std::filesystem::path& path, TAnimObj& record) {
  const auto bytes = platform::readWholeFile(path);
  if (!bytes) return kAnimLoadFailed;
  return ReadAnimationFile(*bytes, record);
}

std::optional<AnimFileMessage> SaveAnimation(const std::filesystem::path& path, TAnimObj& record) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  // If the path cannot be made absolute, the path as given is stored.
  record.Name = (error ? path : full).string();
  if (!platform::writeFileAtomically(path, AnimationFileBytes(record))) return kAnimSaveFailed;
  return std::nullopt;
}

}  // namespace qv32
