// A file written under a temporary name beside its target and put in place by
// rename(2), so that readers see either the old file or the complete new one.
#pragma once

#include <string>

namespace sampledb {

class PendingFile {
 public:
  // Creates an empty temporary file in the folder of `target` (".NAME.XXXXXX").
  // Throws std::runtime_error when the folder does not exist or is not writable.
  explicit PendingFile(std::string target);
  // Removes the temporary file unless Commit() succeeded.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& path() const { return temp_; }
  const std::string& target() const { return target_; }

  // Flushes the temporary file to disk, gives it the permissions of a newly
  // created file and renames it over the target. Throws on failure, leaving the
  // target as it was.
  void Commit();

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace sampledb
