#pragma once

#include <string>
#include <string_view>

namespace app {

// A file the run writes (the trace, the state dump), where every write is
// checked: a full disk or a closed pipe is an error with the path and the
// reason, never a quietly short file. The first failure is kept; writes
// after it do nothing.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes without reporting; call Close to learn the outcome
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties path. what names the file in messages ("the trace").
  bool Open(const std::string& path, std::string what);
  // Writes all of text, or fails and, in a regular file, cuts the file back
  // to where this write began, so what a reader finds ends where a whole
  // write ended.
  bool Write(std::string_view text);
  // Flushes to the device and closes; false when that or any earlier write failed.
  bool Close();

  bool Failed() const { return !error_.empty(); }
  // "<path>: cannot write <what>: <reason>"; empty while all is well.
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void Fail(const std::string& doing, int errorNumber);

  int fd_ = -1;
  std::string path_;
  std::string what_;
  std::string error_;
  long long written_ = 0;  // bytes in the file after the last whole write
};

}  // namespace app
