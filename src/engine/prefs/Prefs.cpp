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
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsSalvage.h"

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

// How a read of the settings file ended.
enum class ReadResult {
  Read,      // text holds the whole file
  NotAFile,  // a pipe, a device, a folder or a file too large for settings: never read
  Failed,    // the system refused (no permission, an I/O error, a link to nothing): errno's text in error
};

// Reads a whole regular file of at most kMaxFileBytes, with the reason in
// error when it cannot. A link is followed, but only to a regular file: a
// pipe would block start-up forever and a device (/dev/zero) never ends, so
// neither is read at all.
ReadResult ReadFile(const fs::path& path, std::string& text, std::string& error, const Prefs::FaultHook& faults) {
  // O_NONBLOCK: opening a pipe with no writer would otherwise wait for one.
  const int fd = Fails(faults, Prefs::FileOp::Open, path)
                     ? -1
                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = ErrnoText(errno);
    return ReadResult::Failed;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = ErrnoText(errno);
    ::close(fd);
    return ReadResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::string("it is ") + FileKind(info.st_mode) + ", not a regular file";
    ::close(fd);
    return ReadResult::NotAFile;
  }
  const std::string tooLarge = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
    error = tooLarge;
    ::close(fd);
    return ReadResult::NotAFile;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxFileBytes) {  // grew while being read
      error = tooLarge;
      ::close(fd);
      return ReadResult::NotAFile;
    }
  }
  ::close(fd);
  return ReadResult::Read;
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

// Where a write of `file` lands: the file itself, or for a link (a player
// may keep the settings in a synced folder) what the link leads to, through
// every link of a chain. A link that leads nowhere yet is written at its end.
fs::path WriteTarget(const fs::path& file) {
  fs::path path = file;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

using Values = std::map<std::string, Prefs::Value, std::less<>>;

// The file's text: one key a line, sorted by key.
std::string Serialize(const Values& values) {
  std::string text = "{";
  for (auto it = values.begin(); it != values.end(); ++it) {
    text += it == values.begin() ? "\n  " : ",\n  ";
    text += nlohmann::json(it->first).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += ": ";
    if (const int* i = std::get_if<int>(&it->second)) {
      text += std::to_string(*i);
    } else {
      text += FormatFloat(std::get<float>(it->second));
    }
  }
  text += values.empty() ? "}\n" : "\n}\n";
  return text;
}

// Puts text at dest so that a crash at any moment leaves either the old dest
// or the new one, whole: written to tmp (beside dest), synced, renamed over
// dest, and the folder synced so the rename itself is on disk. beforeCommit
// runs between the sync and the rename. False with the reason in error.
bool WriteSafely(const fs::path& dest, const fs::path& tmp, const std::string& text, std::string& error,
                 const Prefs::FaultHook& faults, const std::function<void()>& beforeCommit = {}) {
  fs::path folder = dest.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  if (!Fails(faults, Prefs::FileOp::CreateFolder, folder, ec)) fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder " + folder.string() + " (" + ec.message() + ")";
    return false;
  }

  const int fd =
      Fails(faults, Prefs::FileOp::Open, tmp) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + tmp.string() + " (" + ErrnoText(errno) + ")";
    return false;
  }
  const bool written = WriteAll(fd, tmp, text, faults) && !Fails(faults, Prefs::FileOp::Sync, tmp) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = "cannot write " + tmp.string() + " (" + ErrnoText(written ? errno : writeErrno) + ")";
    ::unlink(tmp.c_str());
    return false;
  }

  if (beforeCommit) beforeCommit();

  if (Fails(faults, Prefs::FileOp::Rename, tmp) || ::rename(tmp.c_str(), dest.c_str()) != 0) {
    error = "cannot rename " + tmp.string() + " to " + dest.string() + " (" + ErrnoText(errno) + ")";
    ::unlink(tmp.c_str());
    return false;
  }

  // The rename is durable only once the folder's entry is on disk. Some file
  // systems cannot sync a folder (EINVAL); the rename itself stands there.
  const int dirFd =
      Fails(faults, Prefs::FileOp::Open, folder) ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    error = "cannot open the folder " + folder.string() + " to sync it (" + ErrnoText(errno) + ")";
    return false;
  }
  const bool synced = (!Fails(faults, Prefs::FileOp::Sync, folder) && ::fsync(dirFd) == 0) || errno == EINVAL;
  const int syncErrno = errno;
  ::close(dirFd);
  if (!synced) {
    error = "cannot sync the folder " + folder.string() + " (" + ErrnoText(syncErrno) + ")";
    return false;
  }
  return true;
}

void RemoveInterruptedWrite(const fs::path& tmp) {
  if (!Exists(tmp)) return;
  std::error_code ec;
  fs::remove(tmp, ec);
  Log::Info("removed the interrupted settings write " + tmp.string());
}

// "1 setting" / "3 settings".
std::string Settings(std::size_t n) { return std::to_string(n) + (n == 1 ? " setting" : " settings"); }
std::string ReadableSettings(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " readable setting" : " readable settings");
}

// "a", "a and b", "a, b and c"; past `shown` items, "... and 12 more".
std::string JoinList(const std::vector<std::string>& items, std::size_t shown = 20) {
  std::string text;
  const std::size_t n = std::min(items.size(), shown);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += (i + 1 == n && items.size() <= shown) ? " and " : ", ";
    text += items[i];
  }
  if (items.size() > shown) text += " and " + std::to_string(items.size() - shown) + " more";
  return text;
}

std::string Lines(const std::vector<int>& lines) {
  std::vector<std::string> numbers;
  for (int line : lines) numbers.push_back(std::to_string(line));
  return (lines.size() == 1 ? "line " : "lines ") + JoinList(numbers, 10);
}

// `"level" (lines 2 and 5) and "volume" (lines 3 and 9); the last value of
// each is kept`, or "" when no key is repeated.
std::string RepeatedKeys(const SalvagedSettings& salvage) {
  if (salvage.repeated.empty()) return "";
  std::vector<std::string> items;
  for (const auto& r : salvage.repeated) items.push_back(QuoteKey(r.key) + " (" + Lines(r.lines) + ")");
  return "repeats " + JoinList(items) + (items.size() == 1 ? "; the last value is kept" : "; the last value of each is kept");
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

fs::path Prefs::LastGoodFile() const { return WithSuffix(file_, ".last-good"); }

void Prefs::Load() {
  // A leftover temporary file is a write that never reached its rename; the
  // file itself still holds the last committed settings.
  RemoveInterruptedWrite(WithSuffix(file_, ".tmp"));
  if (const fs::path target = WriteTarget(file_); target != file_) RemoveInterruptedWrite(WithSuffix(target, ".tmp"));

  std::error_code ec;
  if (fs::symlink_status(file_, ec).type() == fs::file_type::not_found) {
    // A first run, unless the last good copy says the game has run here
    // before and the file went missing (deleted, or lost by a sync tool).
    if (Values lastGood = ReadLastGood(); !lastGood.empty()) {
      values_ = std::move(lastGood);
      Log::Warning("stored settings file " + file_.string() + " is missing; started with the " +
                   Settings(values_.size()) + " of its last good copy " + LastGoodFile().string());
      MarkChanged();
      Flush();
    }
    return;
  }

  std::string text;
  std::string error;
  switch (ReadFile(file_, text, error, faults_)) {
    case ReadResult::Read:
      break;
    case ReadResult::NotAFile:
      SetAside("cannot be read (" + error + ")", nullptr);
      return;
    case ReadResult::Failed:
      // Most often a file this user may not read: the settings are there, so
      // nothing is moved or written over, and the player can mend it.
      mayWrite_ = false;
      persistent_ = false;
      Log::Warning("stored settings file " + file_.string() + " cannot be read (" + error +
                   "); left it where it is and started with empty settings that will not be saved");
      return;
  }

  nlohmann::json json;
  JsonSyntaxError syntax;
  std::string reason;
  bool repeats = false;
  if (!ReadJson(text, json, syntax)) {
    if (syntax.Duplicate()) {
      // A repeated key comes from a hand edit and is no damage: the last value
      // counts, as the editor who added a line below would expect.
      repeats = true;
      json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (json.is_discarded()) reason = "is not valid JSON";
    } else {
      reason = "is not valid JSON (line " + std::to_string(syntax.line) + ", column " + std::to_string(syntax.column) +
               ": " + syntax.what + ")";
    }
  }
  if (reason.empty() && !json.is_object()) reason = "does not hold a JSON object";

  Values loaded;
  bool allGood = reason.empty();
  if (allGood) {
    for (const auto& [key, value] : json.items()) {
      if (value.is_number_integer()) {
        // Signed or unsigned; both must fit an int.
        if (value.is_number_unsigned()) {
          const auto u = value.get<std::uint64_t>();
          if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            allGood = false;
            break;
          }
          loaded.emplace(key, static_cast<int>(u));
        } else {
          const auto i = value.get<std::int64_t>();
          if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            allGood = false;
            break;
          }
          loaded.emplace(key, static_cast<int>(i));
        }
      } else if (value.is_number_float()) {
        const auto d = value.get<double>();
        // Anything below 2^128 - 2^103 rounds to a finite float (the largest
        // float itself is written as 3.4028235e+38, just above its exact value).
        if (!std::isfinite(d) || std::fabs(d) >= 0x1p128 - 0x1p103) {
          allGood = false;
          break;
        }
        loaded.emplace(key, static_cast<float>(d));
      } else {
        allGood = false;
        break;
      }
    }
  }
  if (allGood) {
    values_ = std::move(loaded);
    if (repeats) Log::Warning("stored settings file " + file_.string() + " " + RepeatedKeys(SalvageSettings(text)));
    KeepLastGood();
    return;
  }

  // Every readable key is kept; a bad one is reported and left out, and the
  // file as it was goes aside, so a damaged file costs the player the values
  // that are really gone and nothing else.
  const SalvagedSettings salvage = SalvageSettings(text);
  if (reason.empty()) {  // good JSON holding bad values: the reason names them
    std::string bad;
    constexpr std::size_t kNamed = 20;  // a file of a thousand bad keys needs no warning of a thousand
    for (std::size_t i = 0; i < salvage.lost.size() && i < kNamed; ++i)
      bad += (i == 0 ? "" : "; ") + QuoteKey(salvage.lost[i].key) + ": " + salvage.lost[i].why;
    if (salvage.lost.size() > kNamed) bad += "; and " + std::to_string(salvage.lost.size() - kNamed) + " more";
    reason = (salvage.lost.size() == 1 ? "holds a bad value under " : "holds bad values under ") + bad;
    SetAside(reason, &text, &salvage, /*lossesInReason=*/true);
  } else {
    SetAside(reason, &text, &salvage, /*lossesInReason=*/false);
  }
}

Prefs::Values Prefs::ReadLastGood() const {
  std::string text;
  std::string error;
  if (!Exists(LastGoodFile()) || ReadFile(LastGoodFile(), text, error, faults_) != ReadResult::Read) return {};
  // The copy is the store's own writing; should it be damaged too, whatever
  // can be read of it still counts.
  return SalvageSettings(text).kept;
}

void Prefs::KeepLastGood() {
  const std::string text = Serialize(values_);
  std::string onDisk;
  std::string error;
  if (Exists(LastGoodFile()) && ReadFile(LastGoodFile(), onDisk, error, faults_) == ReadResult::Read && onDisk == text)
    return;
  if (!WriteSafely(LastGoodFile(), WithSuffix(file_, ".tmp"), text, error, faults_))
    Log::Warning("cannot keep a last good copy of the stored settings as " + LastGoodFile().string() + ": " + error);
}

void Prefs::SetAside(const std::string& reason, const std::string* text, const SalvagedSettings* salvage,
                     bool lossesInReason) {
  Values kept = salvage != nullptr ? salvage->kept : Values{};
  std::string startedWith;
  if (!kept.empty()) {
    startedWith = "started with the " + ReadableSettings(kept.size());
  } else if (kept = ReadLastGood(); !kept.empty()) {
    startedWith = "started with the " + Settings(kept.size()) + " of its last good copy " + LastGoodFile().string();
  } else {
    startedWith = "started with empty settings";
  }
  std::string details;
  if (salvage != nullptr) {
    if (!lossesInReason && !salvage->lost.empty()) {
      std::vector<std::string> lost;
      for (const auto& loss : salvage->lost) lost.push_back(QuoteKey(loss.key) + " (" + loss.why + ")");
      details += "; lost " + JoinList(lost);
    }
    if (!salvage->unreadableLines.empty()) details += "; skipped unreadable text at " + Lines(salvage->unreadableLines);
    if (!salvage->repeated.empty()) details += "; " + RepeatedKeys(*salvage);
  }

  fs::path aside = WithSuffix(file_, ".damaged");
  for (int n = 2; Exists(aside); ++n) aside = WithSuffix(file_, (".damaged-" + std::to_string(n)).c_str());
  // With something to keep, the original is copied aside while it still
  // stands in its place, and only then replaced by what was kept: a crash at
  // any moment leaves the original or its copy beside the kept settings,
  // never the copy alone. So too for a link, even with nothing to keep, so
  // the link stays and the next saves still reach its target. Otherwise (or
  // with no text: a pipe, a folder) the file is simply renamed.
  std::error_code linkEc;
  const bool link = fs::is_symlink(fs::symlink_status(file_, linkEc));
  const bool copy = text != nullptr && (!kept.empty() || link);
  std::string error;
  bool keptAside = false;
  if (copy) {
    keptAside = WriteSafely(aside, WithSuffix(file_, ".tmp"), *text, error, faults_);
  } else {
    std::error_code ec;
    if (!Fails(faults_, FileOp::Rename, file_, ec)) fs::rename(file_, aside, ec);
    keptAside = !ec;
    if (ec) error = ec.message();
  }
  values_ = std::move(kept);
  if (!keptAside) {
    // Never write over a file we could neither read nor keep aside.
    mayWrite_ = false;
    persistent_ = false;
    Log::Warning("stored settings file " + file_.string() + " " + reason + " and cannot be " +
                 (copy ? "copied" : "moved") + " to " + aside.string() + " (" + error +
                 "); " + startedWith + " that will not be saved" + details);
    return;
  }
  Log::Warning("stored settings file " + file_.string() + " " + reason + "; kept it as " + aside.string() + " and " +
               startedWith + details);
  // What was kept goes to disk now, not at the end of the first frame.
  if (copy || !values_.empty()) {
    MarkChanged();
    Flush();
  }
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
  // Through a link the temporary file goes beside the link's target, so the
  // rename replaces the target and the link stays.
  const fs::path target = WriteTarget(file_);
  if (!WriteSafely(target, WithSuffix(target, ".tmp"), Serialize(values_), error, faults_, beforeCommitHook_))
    return false;
  SyncToBrowserStorage();
  return true;
}

}  // namespace lh
