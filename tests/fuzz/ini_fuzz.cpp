// Fuzzes the settings-file reader and writer. The input is taken as the bytes
// of an INI file (any bytes, Windows-1252 or not); the fuzzer's choices then
// read and write keys in memory, checking what must hold for every file:
//   - parsing never changes a byte, and every listed key can be found;
//   - names are found regardless of letter case;
//   - a write that is refused changes nothing; a write that is accepted reads
//     back as written (less surrounding blanks and one pair of quotes), leaves
//     every other key reading as before, changes at most one line of the file
//     and adds at most a few, and writing the same value again changes nothing.
// Now and then the same write goes through the file functions on a real file,
// which must agree with the in-memory result byte for byte.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/ini_document.h"
#include "platform/profile/profile.h"
#include "vb/strings.h"

using profile::FoldAnsi;
using profile::IniDocument;
using profile::TrimProfile;

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// The file split in lines, each with its own line end.
std::vector<std::string_view> Lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t nl = s.find('\n', pos);
    size_t next = nl == std::string_view::npos ? s.size() : nl + 1;
    out.push_back(s.substr(pos, next - pos));
    pos = next;
  }
  return out;
}

// What a reader sees of a stored value.
std::string_view AsRead(std::string_view v) {
  v = TrimProfile(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// One private folder per process, removed when the process ends.
struct TempFolder {
  std::string dir;
  TempFolder() {
    char tmpl[] = "/tmp/ini_fuzz.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
  }
  ~TempFolder() { std::filesystem::remove_all(dir); }
};

const std::string& TempFile() {
  static const TempFolder folder;
  static const std::string path = folder.dir + "/QUELT.INI";
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const std::string text = fdp.ConsumeRandomLengthString(4096);
  const IniDocument doc(text);
  Check(doc.Bytes() == text, "parsing changed the bytes");

  const auto keys = doc.Keys();
  for (const auto& [s, k] : keys) {
    auto v = doc.Find(s, k);
    Check(v.has_value(), "a listed key is not found");
    auto folded = doc.Find(FoldAnsi(s), FoldAnsi(k));
    Check(folded.has_value() && *folded == *v, "letter case changed a lookup");
    Check(vb::ToAnsi(vb::FromAnsi(*v)) == *v, "code page round trip");
  }

  IniDocument current = doc;
  int writes = fdp.ConsumeIntegralInRange(1, 4);
  for (int w = 0; w < writes && fdp.remaining_bytes() > 0; ++w) {
    std::string section, key;
    const auto known = current.Keys();
    if (!known.empty() && fdp.ConsumeBool()) {
      const auto& pick = known[fdp.ConsumeIntegralInRange<size_t>(0, known.size() - 1)];
      section = pick.first;
      key = fdp.ConsumeBool() ? FoldAnsi(pick.second) : pick.second;
    } else {
      section = fdp.ConsumeRandomLengthString(24);
      key = fdp.ConsumeRandomLengthString(24);
    }
    const std::string value = fdp.ConsumeRandomLengthString(64);

    const IniDocument before = current;
    const bool ok = current.Set(section, key, value);
    if (!ok) {
      Check(current.Bytes() == before.Bytes(), "a refused write changed the file");
      continue;
    }
    auto read = current.Find(section, key);
    Check(read.has_value() && *read == AsRead(value), "a written value does not read back");

    const std::string fs = FoldAnsi(TrimProfile(section)), fk = FoldAnsi(TrimProfile(key));
    for (const auto& [s, k] : before.Keys()) {
      if (FoldAnsi(s) == fs && FoldAnsi(k) == fk) continue;
      Check(before.Find(s, k) == current.Find(s, k), "another key changed");
    }

    const auto a = Lines(before.Bytes()), b = Lines(current.Bytes());
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
      ++suffix;
    Check(a.size() - prefix - suffix <= 1, "more than one line of the file changed");
    Check(b.size() - prefix - suffix <= 4, "too many lines added");

    IniDocument again = current;
    Check(again.Set(section, key, value) && again.Bytes() == current.Bytes(),
          "writing the same value twice changed the file");

    // Now and then, the same write on a real file through the profile functions.
    if (w == 0 && fdp.ConsumeIntegralInRange(0, 255) == 0) {
      const std::string& path = TempFile();
      { std::ofstream(path, std::ios::binary | std::ios::trunc) << before.Bytes(); }
      profile::ClearProfileCache();
      const std::string us = vb::FromAnsi(section), uk = vb::FromAnsi(key);
      Check(profile::WritePrivateProfileString(us, uk, vb::FromAnsi(value), path),
            "the file write failed");
      Check(ReadFile(path) == current.Bytes(), "the file differs from the document");
      auto r = profile::GetPrivateProfileString(us, uk, "", 65536, path);
      Check(vb::ToAnsi(r.text) == AsRead(value), "the file does not read back");
    }
  }
  return 0;
}
