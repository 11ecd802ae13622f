/*
 * Whole-file reads and replace-by-rename writes through POSIX calls. readWholeFile checks the
 * file's type and size before opening it, so an oversized file is never read. writeFileAtomically
 * creates a unique temporary beside the target with mkstemp, writes and syncs it, copies the
 * target's mode, closes it, and only then renames it over the target; any failure removes the
 * temporary.
 */
#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace qv32::platform {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  // Directories, missing paths and other non-regular files give nothing; passing ec keeps these
  // queries from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  return bytes;
}

namespace {

std::error_code lastSystemError() { return {errno, std::generic_category()}; }

// The reason it stopped short, or no error.
std::error_code writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write cut short by a signal is retried, and a short write loops for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastSystemError();
    // A write that accepts zero bytes would loop forever, so it counts as an I/O error.
    if (n == 0) return std::make_error_code(std::errc::io_error);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ignored;
  return writeFileAtomically(path, bytes, ignored);
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error) {
  std::filesystem::path temp = path;
  // mkstemp replaces the six Xs with a unique suffix in the target's own directory, so the rename
  // stays within one filesystem.
  temp += ".qv32tmp-XXXXXX";
  std::string pattern = temp.string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = lastSystemError();
    return false;
  }
  error = writeAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = lastSystemError();
  // mkstemp creates 0600; keep the mode of the file being replaced, or make a new one readable.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : mode_t{0644};
  ::fchmod(fd, mode);
  // A full disk may show only here, when the data is flushed.
  if (::close(fd) != 0 && !error) error = lastSystemError();
  if (!error && std::rename(pattern.c_str(), path.c_str()) != 0) error = lastSystemError();
  if (error) {
    std::remove(pattern.c_str());
    return false;
  }
  return true;
}

}  // namespace qv32::platform
