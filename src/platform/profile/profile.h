// The Windows profile functions over INI files on disk: GetPrivateProfileString,
// GetPrivateProfileInt and WritePrivateProfileString, with the rules the
// platform gives them (see ini_document.h for the text format and the cases the
// platform leaves open).
//
// Texts in and out are UTF-8; the files are Windows-1252 on disk, so names and
// values are converted at this edge, and sizes and counts are in characters of
// the code page (one byte each on disk).
//
// Every file is parsed once and kept in memory, keyed by its path; each call
// checks the file's identity, size and modification time (one stat) and parses
// it again only when it changed, so reading hundreds of keys costs one parse.
// Our own writes update the kept copy directly.
//
// Nothing here raises: a file that cannot be read reads as a missing file, and a
// write that fails returns false and leaves the file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace profile {

struct ProfileString {
  std::string text;    // UTF-8
  uint32_t count = 0;  // characters placed in the caller's buffer, without the final NUL
};

// GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, nSize, lpFileName).
// The value of the key when the file, the section and the key exist (an empty
// value is returned as empty); otherwise lpDefault, without its trailing blanks
// (its first character is always kept, so " " stays " "). Either is cut to
// nSize - 1 characters; nSize 0 gives nothing. Surrounding blanks and one pair
// of matching quotes are not part of a value.
ProfileString GetPrivateProfileString(std::string_view lpAppName, std::string_view lpKeyName,
                                      std::string_view lpDefault, uint32_t nSize,
                                      const std::string& lpFileName);

// GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, lpFileName).
// nDefault when the file, section or key is missing, and also when the value is
// empty (the platform reads the value as text first and takes an empty text as
// "not found"). Otherwise the leading number of the value: an optional sign,
// then decimal digits, or hexadecimal after "0x", octal after "0o", binary
// after "0b", up to the first other character ("42A94967297" gives 42, "abc"
// gives 0). The result is unsigned and wraps modulo 2^32 ("-1" gives
// 4294967295, "4294967297" gives 1), as the platform's is.
uint32_t GetPrivateProfileInt(std::string_view lpAppName, std::string_view lpKeyName,
                              int32_t nDefault, const std::string& lpFileName);

// WritePrivateProfileString(lpAppName, lpKeyName, lpString, lpFileName).
// Creates the file, the section or the key when missing and otherwise replaces
// the value in place; every other line of the file stays byte for byte. The
// new content goes to a temporary file in the same folder that then replaces
// the original, so an interrupted write never leaves a damaged file.
// Returns false (file unchanged) when the folder is missing or not writable,
// when the path is not a regular file, or when the names or the value could not
// be read back as one key (see IniDocument::Set).
bool WritePrivateProfileString(std::string_view lpAppName, std::string_view lpKeyName,
                               std::string_view lpString, const std::string& lpFileName);

// While a ProfileBatch lives, a file already checked during it is not checked
// again: reads answer from the parse without looking at the disk. For a
// loading that reads hundreds of keys of one file at one moment. Writes made
// meanwhile through these functions are still seen at once. Batches nest.
class ProfileBatch {
 public:
  ProfileBatch();
  ~ProfileBatch();
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;
};

// Forgets every parsed file (tests and benchmarks that measure a cold read).
void ClearProfileCache();

// Test seam for the safe write: called before each step of replacing a file
// ("write", "sync", "rename"); returning false makes that step fail as a full
// disk or a crash would. An empty function (the default) injects nothing.
void SetWriteFaultForTesting(std::function<bool(std::string_view step)> fault);

}  // namespace profile
