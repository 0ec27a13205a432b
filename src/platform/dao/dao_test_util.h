// Helpers for the engine's tests: a private temporary folder, database files
// written with SQLite alone (as a shop would with the sqlite3 tool), and
// expectations on Jet error numbers.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dao/dao.h"
#include "vb/error.h"

namespace dao::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dao_test_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    setenv("HOME", path_.c_str(), 1);
    setenv("USERPROFILE", path_.c_str(), 1);
    setenv("QUELT_ROOT", path_.c_str(), 1);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs SQL on a file through SQLite alone; fails the test on error.
inline void RawSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

inline std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Jet number a call raises; 0 when it raises nothing.
template <typename F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

template <typename T>
T As(const vb::Variant& v) {
  const T* p = std::get_if<T>(&v.Raw());
  if (!p) {
    ADD_FAILURE() << "variant holds another type (index " << v.Raw().index() << ")";
    return T{};
  }
  return *p;
}

}  // namespace dao::testing
