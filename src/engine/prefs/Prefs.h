#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lh {

struct SalvagedSettings;

// The stored settings: a persistent key/value store of ints and floats (level
// progress, the settings menu's values), kept in one JSON object file.
//
// Sets change memory only; Flush writes the file when something changed, and
// the engine calls it once at the end of every frame and at quit, so the
// writes of a frame cost one file write. A write goes to "<file>.tmp", is
// synced, renamed over the file and the folder synced, so a crash leaves
// either the old or the new file, never a torn one. When the file is a link
// (kept in a synced folder, say), the write goes through it: the temporary
// file is made beside the link's target and renamed over the target.
//
// Nothing on disk is ever thrown away, and a damaged file costs only what is
// really gone from it. A file the JSON reader refuses (a lost brace, a
// comment, UTF-16, a stray byte, a file cut short, ...), or whose JSON holds
// some bad values (a string, a number out of range), is read again by a
// tolerant scan (SalvageSettings) and the store keeps every key and number it
// can still read; the file is kept as "<file>.damaged" (or ".damaged-2", "-3",
// ...) with a warning naming each key lost. The original is copied aside
// before the kept keys are written over it, at once, so no moment of a crash
// finds the kept keys only in memory.
//
// After every load that took the file as it is, its settings are also kept in
// "<file>.last-good" (written the same crash-safe way, and only when they
// differ from it). When the file yields nothing at all (every value lost,
// zeros, a pipe, or the file missing while the copy is there), the store
// starts from that copy and writes it back at once.
//
// Only a regular file of at most 1 MiB is read (a link is followed to one); a
// pipe, a device or anything larger is not read and is moved aside. A file the
// system does not let the store read (no permission, an I/O error, a link to
// nothing) is left where it is: the store starts empty, warns, and never writes
// over it in this run; so too when a damaged file cannot be kept aside. A key
// given twice is no damage: the last value counts and a warning names the key
// and its lines. A store whose writes fail keeps working in memory and warns
// once per run.
//
// Floats are written so they read back bit-exact and stay floats; ints stay
// ints. Main thread only.
class Prefs {
 public:
  using Value = std::variant<int, float>;
  using Values = std::map<std::string, Value, std::less<>>;
  using WriteListener = std::function<void(std::string_view key, Value value)>;
  using DeleteListener = std::function<void(std::string_view key)>;
  using DeleteAllListener = std::function<void()>;

  // The file operations a store makes, for tests that make one of them fail
  // the way a full disk, a read-only folder or a file it may not read would.
  enum class FileOp { Open, Write, Sync, Rename, CreateFolder };
  // Test seam: called before each file operation with the path it works on
  // (the file, "<file>.tmp", "<file>.last-good", a link's target or a folder;
  // a rename names its source). It
  // returns the errno the operation fails with, or 0 to let it run.
  using FaultHook = std::function<int(FileOp op, const std::filesystem::path& path)>;

  // Loads file if it exists. The folder is created on the first write.
  explicit Prefs(std::filesystem::path file, FaultHook faults = {});

  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // "prefs.json" in the per-user data folder (created if missing): SDL's
  // preference path for the game, else $XDG_DATA_HOME/linehold, else
  // ~/.local/share/linehold.
  static std::filesystem::path DefaultFile();

  const std::filesystem::path& File() const { return file_; }

  // A missing key, or one holding the other type, reads as fallback.
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  bool HasKey(std::string_view key) const;

  // A key holds one value of one type; setting it replaces value and type.
  // The write listener is told of every call, changed value or not.
  void SetInt(std::string_view key, int value);
  // Infinities and NaN cannot be stored in the file: such a value is refused
  // with a warning and changes nothing (the listener is not called).
  void SetFloat(std::string_view key, float value);

  // The delete listener is told of every call, present key or not.
  void DeleteKey(std::string_view key);
  // Removes every key; the delete-all listener is told of every call.
  void DeleteAll();

  // Writes the file if anything changed since the last successful write.
  // After a failed write it tries again only once something changes again,
  // so a broken disk costs one attempt per frame that sets a value, not one
  // per frame. Exceptions from the before-commit hook propagate, leaving the
  // store unsaved (as after a crash).
  void Flush();

  // False while the last write failed, or when the file on disk could not be
  // read, or was damaged and could not be kept aside (then it stays false:
  // nothing is ever written over that file).
  bool IsPersistent() const { return persistent_; }

  // Every key with its value, sorted by key (byte order).
  std::vector<std::pair<std::string, Value>> Entries() const;

  void SetWriteListener(WriteListener listener) { writeListener_ = std::move(listener); }
  void SetDeleteListener(DeleteListener listener) { deleteListener_ = std::move(listener); }
  void SetDeleteAllListener(DeleteAllListener listener) { deleteAllListener_ = std::move(listener); }

  // Test seam: runs during Flush after "<file>.tmp" is written and synced and
  // before it is renamed over the file. Throwing from it simulates a crash.
  void SetBeforeCommitHook(std::function<void()> hook) { beforeCommitHook_ = std::move(hook); }

 private:
  void Load();
  // Keeps a refused file as "<file>.damaged..." and starts with what salvage
  // read from it, else with the last good copy, else empty. text is the
  // file's bytes (nullptr when it is no regular file). lossesInReason: the
  // reason already names the keys lost.
  void SetAside(const std::string& reason, const std::string* text, const SalvagedSettings* salvage = nullptr,
                bool lossesInReason = false);
  std::filesystem::path LastGoodFile() const;
  Values ReadLastGood() const;  // empty when there is none or nothing of it can be read
  void KeepLastGood();          // after a load that took the file as it is
  void Set(std::string_view key, Value value);
  void MarkChanged();
  bool Write(std::string& error);

  std::filesystem::path file_;
  Values values_;                                     // the store; what Entries returns
  bool dirty_ = false;                                // values_ differ from the last successful write
  bool retryPending_ = false;                         // a write failed and nothing changed since
  bool persistent_ = true;                            // false while writes fail, or forever when mayWrite_ is false
  bool mayWrite_ = true;                              // false when the file could not be read, or not kept aside
  bool warnedWriteFailure_ = false;                   // the one write-failure warning of this run was given
  WriteListener writeListener_;
  DeleteListener deleteListener_;
  DeleteAllListener deleteAllListener_;
  std::function<void()> beforeCommitHook_;
  FaultHook faults_;
};

}  // namespace lh
