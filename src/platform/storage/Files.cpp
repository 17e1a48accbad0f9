/*
 * Reads, replaces and renames whole files through POSIX calls; reads report failure in the
 * returned FileRead, the others throw IoError. A replacement is written to a temporary beside the
 * target, flushed, closed and renamed over it, and then the temporaries of dead processes are
 * cleared away. The text overload forwards to the byte one.
 */
#include "platform/storage/Files.h"

#include "platform/storage/Errors.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <random>

namespace platform::storage {
namespace {

// The error number is a parameter because clean-up calls such as close and unlink may change errno
// before the message is built.
std::string describe(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Closes the descriptor when the scope ends.
struct Fd {
  // -1 means nothing to close. Code that closes by hand must set it back to -1, or the destructor
  // closes the same number again.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Removes the temporaries that writers killed mid-replace left beside `file`. Only those of
// processes that no longer run: another live writer's temporary is still in use.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // For lineUp.bin a temporary looks like ".lineUp.bin.tmp-4321-99": the prefix ends after "tmp-",
  // the next dash ends the process id, and 4321 is parsed from between them.
  const std::string prefix = "." + file.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) continue;
    pid_t pid = 0;
    try {
      pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), dash - prefix.size())));
    } catch (const std::exception&) {
      continue;
    }
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it
    // gone; EPERM means it runs under another user, so its file stays.
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
      std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

FileRead readFile(const std::filesystem::path& file) {
  FileRead result;
  Fd in;
  in.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = FileRead::Status::Missing;
    } else {
      result.status = FileRead::Status::IoError;
      result.error = describe("cannot open", file, errno);
    }
    return result;
  }
  struct stat info {};
  if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.status = FileRead::Status::IoError;
    result.error = "cannot read " + file.string() + ": not a regular file";
    return result;
  }
  std::vector<std::uint8_t> bytes;
  // The size is only a hint for the allocation; the loop reads until end of file, whatever the
  // length turns out to be.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = FileRead::Status::IoError;
      result.error = describe("cannot read", file, errno);
      return result;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  result.status = FileRead::Status::Ok;
  result.bytes = std::move(bytes);
  return result;
}

void replaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device seed;
  // The process id is what removeStaleTemporaries() reads back; the random number tells apart
  // writes made by one process.
  std::filesystem::path temp = folder / ("." + file.filename().string() + ".tmp-" +
                                         std::to_string(::getpid()) + "-" + std::to_string(seed()));

  Fd out;
  out.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out.fd < 0) throw IoError(describe("cannot create", temp, errno));
  auto fail = [&](const std::string& what) {
    // Saved first, since close and unlink below may overwrite errno.
    int err = errno;
    ::close(out.fd);
    out.fd = -1;
    ::unlink(temp.c_str());
    throw IoError(describe(what, temp, err));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next call starts
    // at 4096 with 5904 left.
    done += static_cast<std::size_t>(n);
  }
  // The content must reach the disk before the rename, or a crash could leave the new name on
  // incomplete data.
  if (::fsync(out.fd) != 0) fail("cannot flush");
  if (::close(out.fd) != 0) {
    out.fd = -1;
    int err = errno;
    ::unlink(temp.c_str());
    throw IoError(describe("cannot close", temp, err));
  }
  out.fd = -1;
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw IoError(describe("cannot replace", file, err));
  }
  // The rename is durable only once the folder entry is on disk.
  Fd dir;
  dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) ::fsync(dir.fd);
  removeStaleTemporaries(folder, file);
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw IoError(describe("cannot move " + from.string() + " to", to, errno));
  std::filesystem::path folder = to.parent_path();
  if (folder.empty()) folder = ".";
  Fd dir;
  dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) ::fsync(dir.fd);
}

void replaceFile(const std::filesystem::path& file, std::string_view text) {
  replaceFile(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform::storage
