#include "engine/prefs/Prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/BitCast.h"
#include "common/CharConv.h"
#include "engine/core/Log.h"

namespace lh {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// True, with errno set as the system would set it, when the test seam makes
// this operation fail; the caller then takes its usual error path.
bool Fails(const Prefs::FaultHook& faults, Prefs::FileOp op, const fs::path& path) {
  if (!faults) return false;
  const int error = faults(op, path);
  if (error == 0) return false;
  errno = error;
  return true;
}

// The same for the std::filesystem calls, which report through an error code.
bool Fails(const Prefs::FaultHook& faults, Prefs::FileOp op, const fs::path& path, std::error_code& ec) {
  if (!Fails(faults, op, path)) return false;
  ec.assign(errno, std::generic_category());
  return true;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Shortest text that reads back as the same float through a double, which is
// how the loader reads it; 9 significant digits always do when the shortest
// form does not. Always carries a decimal point or an exponent, so the value
// reads back as a float and not as an int.
std::string FormatFloat(float value) {
  char buffer[64];
  auto result = ToChars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  double reread = 0;
  FromChars(text.data(), text.data() + text.size(), reread);
  if (static_cast<float>(reread) != value) {
    result = ToCharsGeneral(buffer, buffer + sizeof buffer, value, 9);
    text.assign(buffer, result.ptr);
  }
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// Floats compare by bits so that a change between 0 and -0 is still saved.
bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
  if (a.index() != b.index()) return false;
  if (const int* i = std::get_if<int>(&a)) return *i == std::get<int>(b);
  return BitCast<std::uint32_t>(std::get<float>(a)) == BitCast<std::uint32_t>(std::get<float>(b));
}

// A settings file holds a few dozen keys; anything this large is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// What a path that is not a regular file is, for the warning.
const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Reads a whole regular file of at most kMaxFileBytes; false with the reason
// in error when it cannot. A link is followed, but only to a regular file: a
// pipe would block start-up forever and a device (/dev/zero) never ends, so
// neither is read at all.
bool ReadFile(const fs::path& path, std::string& text, std::string& error, const Prefs::FaultHook& faults) {
  // O_NONBLOCK: opening a pipe with no writer would otherwise wait for one.
  const int fd = Fails(faults, Prefs::FileOp::Open, path)
                     ? -1
                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::string("it is ") + FileKind(info.st_mode) + ", not a regular file";
    ::close(fd);
    return false;
  }
  const std::string tooLarge = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
    error = tooLarge;
    ::close(fd);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxFileBytes) {  // grew while being read
      error = tooLarge;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const fs::path& path, const std::string& text, const Prefs::FaultHook& faults) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        Fails(faults, Prefs::FileOp::Write, path) ? -1 : ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// SDL's per-user folder is where a player's settings belong, except under
// node (the web build's headless harness), whose files are the machine's own:
// there SDL would make its browser folder at the root of the disk.
bool UseSdlFolder() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return (typeof process === 'object' && process.versions && process.versions.node) ? 0 : 1; }) != 0;
#else
  return true;
#endif
}

// In a browser the settings folder is an in-memory copy of the page's
// IndexedDB storage (the page mounts it and reads it in before the game
// starts); a finished write reaches the browser's disk once it is synced.
void SyncToBrowserStorage() {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.lhSyncStorage) Module.lhSyncStorage(); });
#endif
}

}  // namespace

Prefs::Prefs(fs::path file, FaultHook faults) : file_(std::move(file)), faults_(std::move(faults)) { Load(); }

fs::path Prefs::DefaultFile() {
  fs::path folder;
  if (char* prefPath = UseSdlFolder() ? SDL_GetPrefPath("Linehold", "linehold") : nullptr) {
    folder = prefPath;
    SDL_free(prefPath);
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    folder = fs::path(xdg) / "linehold";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = fs::path(home) / ".local" / "share" / "linehold";
  } else {
    folder = fs::current_path() / "linehold-data";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Log::Warning("cannot create the settings folder " + folder.string() + ": " + ec.message());
  return folder / "prefs.json";
}

void Prefs::Load() {
  // A leftover temporary file is a write that never reached its rename; the
  // file itself still holds the last committed settings.
  const fs::path tmp = WithSuffix(file_, ".tmp");
  if (Exists(tmp)) {
    std::error_code ec;
    fs::remove(tmp, ec);
    Log::Info("removed the interrupted settings write " + tmp.string());
  }

  std::error_code ec;
  if (fs::symlink_status(file_, ec).type() == fs::file_type::not_found) return;  // first run

  std::string text;
  std::string error;
  if (!ReadFile(file_, text, error, faults_)) {
    MoveAside("cannot be read (" + error + ")");
    return;
  }

  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    MoveAside("is not valid JSON");
    return;
  }
  if (!json.is_object()) {
    MoveAside("does not hold a JSON object");
    return;
  }
  // Every readable key is kept; a bad one is reported and left out, and the
  // file as it was goes aside, so a single bad value costs the player that
  // value and nothing else.
  std::map<std::string, Value, std::less<>> loaded;
  std::string bad;
  int badCount = 0;
  const auto reject = [&](const std::string& key, const char* why) {
    bad += (badCount++ == 0 ? "" : "; ") + std::string("\"") + key + "\": " + why;
  };
  for (const auto& [key, value] : json.items()) {
    if (value.is_number_integer()) {
      // Signed or unsigned; both must fit an int.
      if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
          reject(key, "integer out of range");
          continue;
        }
        loaded.emplace(key, static_cast<int>(u));
      } else {
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
          reject(key, "integer out of range");
          continue;
        }
        loaded.emplace(key, static_cast<int>(i));
      }
    } else if (value.is_number_float()) {
      const auto d = value.get<double>();
      // Anything below 2^128 - 2^103 rounds to a finite float (the largest
      // float itself is written as 3.4028235e+38, just above its exact value).
      if (!std::isfinite(d) || std::fabs(d) >= 0x1p128 - 0x1p103) {
        reject(key, "number out of range");
        continue;
      }
      loaded.emplace(key, static_cast<float>(d));
    } else {
      reject(key, "not a number");
    }
  }
  if (badCount > 0) {
    MoveAside((badCount == 1 ? "holds a bad value under " : "holds bad values under ") + bad, std::move(loaded));
    return;
  }
  values_ = std::move(loaded);
}

void Prefs::MoveAside(const std::string& reason, std::map<std::string, Value, std::less<>> kept) {
  values_ = std::move(kept);
  const std::string startedWith = values_.empty() ? "started with empty settings"
                                  : values_.size() == 1
                                      ? "started with the 1 readable setting"
                                      : "started with the " + std::to_string(values_.size()) + " readable settings";
  fs::path aside = WithSuffix(file_, ".damaged");
  for (int n = 2; Exists(aside); ++n) aside = WithSuffix(file_, (".damaged-" + std::to_string(n)).c_str());
  std::error_code ec;
  if (!Fails(faults_, FileOp::Rename, file_, ec)) fs::rename(file_, aside, ec);
  if (!ec) {
    Log::Warning("stored settings file " + file_.string() + " " + reason + "; kept it as " + aside.string() + " and " +
                 startedWith);
    // The readable settings go back to the file at the end of the first frame.
    if (!values_.empty()) MarkChanged();
    return;
  }
  // Never write over a file we could neither read nor keep aside.
  mayWrite_ = false;
  persistent_ = false;
  Log::Warning("stored settings file " + file_.string() + " " + reason + " and cannot be moved to " + aside.string() +
               " (" + ec.message() + "); " + startedWith + " that will not be saved");
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : fallback;
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }

void Prefs::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("stored settings: refused to store a non-finite value under \"" + std::string(key) + "\"");
    return;
  }
  Set(key, value);
}

void Prefs::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    MarkChanged();
  } else if (!SameValue(it->second, value)) {
    it->second = value;
    MarkChanged();
  }
  if (writeListener_) writeListener_(key, value);
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
    MarkChanged();
  }
  if (deleteListener_) deleteListener_(key);
}

void Prefs::DeleteAll() {
  if (!values_.empty()) {
    values_.clear();
    MarkChanged();
  }
  if (deleteAllListener_) deleteAllListener_();
}

void Prefs::MarkChanged() {
  dirty_ = true;
  retryPending_ = false;
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::Entries() const { return {values_.begin(), values_.end()}; }

void Prefs::Flush() {
  if (!dirty_ || retryPending_ || !mayWrite_) return;
  std::string error;
  if (Write(error)) {
    dirty_ = false;
    if (!persistent_) {
      persistent_ = true;
      Log::Info("stored settings saved to " + file_.string() + " again");
    }
    return;
  }
  persistent_ = false;
  retryPending_ = true;
  if (!warnedWriteFailure_) {
    warnedWriteFailure_ = true;
    Log::Warning("cannot save stored settings to " + file_.string() + ": " + error +
                 "; keeping them in memory for this run");
  }
}

bool Prefs::Write(std::string& error) {
  std::string text = "{";
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    text += it == values_.begin() ? "\n  " : ",\n  ";
    text += nlohmann::json(it->first).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += ": ";
    if (const int* i = std::get_if<int>(&it->second)) {
      text += std::to_string(*i);
    } else {
      text += FormatFloat(std::get<float>(it->second));
    }
  }
  text += values_.empty() ? "}\n" : "\n}\n";

  fs::path folder = file_.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  if (!Fails(faults_, FileOp::CreateFolder, folder, ec)) fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder " + folder.string() + " (" + ec.message() + ")";
    return false;
  }

  const fs::path tmp = WithSuffix(file_, ".tmp");
  const int fd =
      Fails(faults_, FileOp::Open, tmp) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + tmp.string() + " (" + ErrnoText(errno) + ")";
    return false;
  }
  const bool written = WriteAll(fd, tmp, text, faults_) && !Fails(faults_, FileOp::Sync, tmp) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = "cannot write " + tmp.string() + " (" + ErrnoText(written ? errno : writeErrno) + ")";
    ::unlink(tmp.c_str());
    return false;
  }

  if (beforeCommitHook_) beforeCommitHook_();

  if (Fails(faults_, FileOp::Rename, tmp) || ::rename(tmp.c_str(), file_.c_str()) != 0) {
    error = "cannot rename " + tmp.string() + " to " + file_.string() + " (" + ErrnoText(errno) + ")";
    ::unlink(tmp.c_str());
    return false;
  }

  // The rename is durable only once the folder's entry is on disk. Some file
  // systems cannot sync a folder (EINVAL); the rename itself stands there.
  const int dirFd =
      Fails(faults_, FileOp::Open, folder) ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    error = "cannot open the folder " + folder.string() + " to sync it (" + ErrnoText(errno) + ")";
    return false;
  }
  const bool synced = (!Fails(faults_, FileOp::Sync, folder) && ::fsync(dirFd) == 0) || errno == EINVAL;
  const int syncErrno = errno;
  ::close(dirFd);
  if (!synced) {
    error = "cannot sync the folder " + folder.string() + " (" + ErrnoText(syncErrno) + ")";
    return false;
  }
  SyncToBrowserStorage();
  return true;
}

}  // namespace lh
