#include "store/IniFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <random>
#include <utility>

#include "store/Error.h"
#include "store/UniqueFd.h"

namespace velmora::store {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One line of the file: its text is [begin, end), its line break [end, next).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;

  bool HasBreak() const { return end != next; }
};

Line LineAt(std::string_view bytes, std::size_t pos) {
  const std::size_t end = bytes.find_first_of(kLineBreak, pos);
  if (end == std::string_view::npos) return {pos, bytes.size(), bytes.size()};
  std::size_t next = end + 1;
  if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  return {pos, end, next};
}

enum class LineKind { kOther, kSection, kKey };

// What a line means: a section line with its name, a key line with its key and raw value, or
// neither (blank lines, comments, lines without "=").
struct Entry {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::string_view value;
};

Entry Classify(std::string_view text) {
  text = TrimLeft(text);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    const std::string_view inside = text.substr(1);
    return {LineKind::kSection, Trim(inside.substr(0, inside.find(']'))), {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

int DigitValue(char c, int base) {
  int digit = base;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit < base ? digit : -1;
}

bool ReadAll(int fd, std::string& out) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The bytes of the file at `path`, or empty text when it is missing, unreadable or not a regular
// file. O_NONBLOCK keeps a FIFO in the file's place from stalling the read.
std::string LoadForReading(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  std::string bytes;
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !ReadAll(fd.get(), bytes)) {
    return {};
  }
  return bytes;
}

// Temporary files are named ".<file name>.<tag>.tmp": hidden, and never taken for the file.
constexpr std::size_t kTagLength = 8;
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempPrefix(const std::string& base) {
  return "." + base + ".";
}

std::string RandomTag() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // A fresh device each time, so that a forked child and its parent do not share a sequence.
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string tag;
  for (std::size_t i = 0; i < kTagLength; ++i) tag += kAlphabet[pick(device)];
  return tag;
}

// Removes the temporary files that writers killed before their rename left behind. A live
// writer holds an exclusive lock on its temporary file from creation to rename, so a file whose
// lock can be taken has no writer any more; it is unlinked under that lock, and only while its
// name still refers to the locked file.
void RemoveStaleTemps(int dirFd, const std::string& base) {
  const int scanFd = ::dup(dirFd);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  ::rewinddir(dir);
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTagLength + kTempSuffix.size() ||
        !name.starts_with(prefix) || !name.ends_with(kTempSuffix)) {
      continue;
    }
    UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(held.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// A locked temporary file in the file's folder, unlinked on destruction unless it was renamed.
class TempFile {
 public:
  TempFile(int dirFd, const std::string& base) : dirFd_(dirFd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempPrefix(base) + RandomTag() + std::string(kTempSuffix);
      const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return;
      }
      // A cleaner may have taken the lock between the creation and this point and unlinked the
      // file; a file that lost its name is dropped and another one made. Where the file system
      // has no locks, cleaners cannot lock either, so going on unlocked is safe.
      ::flock(fd, LOCK_EX);
      struct stat info {};
      if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      name_ = std::move(name);
      return;
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ < 0) return;
    if (!renamed_) ::unlinkat(dirFd_, name_.c_str(), 0);
    ::close(fd_);
  }

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool RenameOver(const std::string& base) {
    renamed_ = ::renameat(dirFd_, name_.c_str(), dirFd_, base.c_str()) == 0;
    return renamed_;
  }

 private:
  int dirFd_;
  int fd_ = -1;
  std::string name_;
  bool renamed_ = false;
};

// The file a write replaces: a symbolic link is followed, so that the link stays and its target
// takes the new content.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      std::string target = resolved;
      std::free(resolved);
      return target;
    }
  }
  return path;
}

// Sets `key` in `section` of the file at `path` to `value` by replacing the whole file at once.
// Returns false, leaving the file as it was, when the write is refused.
bool StoreValue(const std::string& path, std::string_view section, std::string_view key,
                std::string_view value) {
  const std::string target = WriteTarget(path);
  const std::size_t slash = target.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return false;

  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.valid()) return false;

  // The present file must be a writable regular file, and must be read in full: writing on top
  // of a file that could not be read would lose everything else in it. The permission bits are
  // checked apart from access(), which grants everything to the superuser.
  std::string oldBytes;
  struct stat info {};
  UniqueFd oldFd(::openat(dirFd.get(), base.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const bool exists = oldFd.valid();
  if (!exists && errno != ENOENT) return false;
  if (exists && (::fstat(oldFd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
                 (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                 ::faccessat(dirFd.get(), base.c_str(), W_OK, AT_EACCESS) != 0 ||
                 !ReadAll(oldFd.get(), oldBytes))) {
    return false;
  }
  const std::string newBytes = WithValue(oldBytes, section, key, value);

  RemoveStaleTemps(dirFd.get(), base);
  TempFile temp(dirFd.get(), base);
  if (!temp.valid()) return false;
  if (exists) {
    // The owner is kept where the system lets us (the superuser may); the mode is set after it,
    // since a change of owner clears the set-user-ID bits.
    if (::fchown(temp.fd(), info.st_uid, info.st_gid) != 0) {
      // Not permitted for an ordinary user giving a file away; the file then becomes theirs.
    }
    if (::fchmod(temp.fd(), info.st_mode & 07777) != 0) return false;
  }
  if (!WriteAll(temp.fd(), newBytes) || ::fsync(temp.fd()) != 0 || !temp.RenameOver(base)) {
    return false;
  }
  // The rename is in place at this point; flushing the folder makes it outlast a power cut, and
  // some file systems cannot flush folders, so a failure here does not undo the write.
  ::fsync(dirFd.get());
  return true;
}

}  // namespace

std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key) {
  bool inSection = false;
  for (std::size_t pos = 0; pos < fileBytes.size();) {
    const Line line = LineAt(fileBytes, pos);
    pos = line.next;
    const Entry entry = Classify(fileBytes.substr(line.begin, line.end - line.begin));
    if (entry.kind == LineKind::kSection) {
      // Only the first section of the name counts, so leaving it ends the search.
      if (inSection) return std::nullopt;
      inSection = SameName(entry.name, section);
    } else if (entry.kind == LineKind::kKey && inSection && SameName(entry.name, key)) {
      return std::string(Unquote(entry.value).substr(0, kMaxValueLength));
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  text = TrimLeft(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;

  // Decimal numbers are bound by the signed range, hexadecimal ones by the 32-bit pattern.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  // Negation in unsigned 32-bit arithmetic, then the pattern taken as signed, serves both forms.
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::string FormatInteger(std::int32_t value) {
  std::array<char, 16> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value) {
  const auto keyLine = [&](std::string_view spelling) {
    std::string text(spelling);
    text += '=';
    text += value;
    text += kLineBreak;
    return text;
  };

  // Find the first section of the name; within it, the key's line or the place after its last key
  // line (the header when it has none).
  bool inSection = false;
  std::size_t insertAt = std::string_view::npos;
  bool insertNeedsBreak = false;
  for (std::size_t pos = 0; pos < fileBytes.size();) {
    const Line line = LineAt(fileBytes, pos);
    pos = line.next;
    const Entry entry = Classify(fileBytes.substr(line.begin, line.end - line.begin));
    if (entry.kind == LineKind::kSection) {
      if (inSection) break;
      inSection = SameName(entry.name, section);
    } else if (entry.kind != LineKind::kKey || !inSection) {
      continue;
    } else if (SameName(entry.name, key)) {
      std::string out(fileBytes.substr(0, line.begin));
      out += keyLine(entry.name);
      out += fileBytes.substr(line.next);
      return out;
    }
    if (inSection) {
      insertAt = line.next;
      insertNeedsBreak = !line.HasBreak();
    }
  }

  if (insertAt != std::string_view::npos) {
    std::string out(fileBytes.substr(0, insertAt));
    if (insertNeedsBreak) out += kLineBreak;
    out += keyLine(key);
    out += fileBytes.substr(insertAt);
    return out;
  }

  std::string out(fileBytes);
  if (!out.empty() && out.back() != '\r' && out.back() != '\n') out += kLineBreak;
  out += '[';
  out += section;
  out += ']';
  out += kLineBreak;
  out += keyLine(key);
  return out;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const std::optional<std::string> value = FindValue(LoadForReading(path_), section, key);
  return value ? *value : std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  const std::optional<std::string> value = FindValue(LoadForReading(path_), section, key);
  if (!value) return def;
  return ParseInteger(*value).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!StoreValue(path_, section, key, value)) throw Error("Unable to write to " + path_);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, FormatInteger(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace velmora::store
