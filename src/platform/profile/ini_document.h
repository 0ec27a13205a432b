// One settings file held in memory as its own bytes (Windows-1252), with an
// index of its sections and keys. The profile functions answer every read from
// here and make every write as a splice of these bytes, so that a write changes
// one line (or adds one) and every other byte of the file stays as it was.
//
// The text format, as the platform's profile functions read it:
//   - A line ends with "\n" or "\r\n"; the last line may have no end. Lines are
//     kept with the end they had; lines this class adds end with "\r\n".
//   - Blanks (space, tab, CR, VT, FF and the old end-of-file mark Ctrl-Z) around
//     section names, key names and values are ignored.
//   - "[name]" opens a section; the name is what lies between "[" and the last
//     "]" of the line. A "[" line without "]" is an odd line.
//   - "key=value" inside a section is a key; the name ends at the first "=".
//     An empty name, or a line without "=", is an odd line: kept, never a key.
//   - A line whose first non-blank character is ";" is a comment: never a key.
//   - Lines before the first section belong to no section and are never found.
//   - Names are compared without regard to letter case, accented letters
//     included ("OPERAÇÃO" finds "Operação").
//   - Duplicates: the first section of a name is the one read and written (a
//     later section of the same name is ignored, as the platform does), and
//     within it the first key of a name wins.
//   - A value enclosed in one pair of matching single or double quotation marks
//     reads without them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace profile {

// Case folding of Windows-1252 names: ASCII letters, the accented letters of
// 0xC0..0xDE and the four capitals of 0x80..0x9F fold to lower case.
std::string FoldAnsi(std::string_view ansi);

// Whether c is one of the blanks trimmed around names and values.
bool IsProfileBlank(char c);
// s without the blanks at both ends.
std::string_view TrimProfile(std::string_view s);

class IniDocument {
 public:
  IniDocument() = default;
  // Takes any bytes; nothing is rejected (odd lines are kept as they are).
  explicit IniDocument(std::string bytes);

  // The file's bytes, as they would be written.
  const std::string& Bytes() const { return bytes_; }

  // The value of a key, trimmed and without one pair of surrounding quotes.
  // Names are ANSI and are trimmed before the search. Nothing when the section
  // or the key is missing (an empty value is found and is empty).
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Writes a value: replaces it in place when the key exists (the line keeps
  // its name as spelled, with its blanks, and its line end; what follows the
  // "=" becomes the value), adds the key at
  // the end of the section's keys when the section exists, and otherwise adds
  // the section at the end of the file. The value is stored as given; a reader
  // will see it trimmed and without surrounding quotes, as the platform does.
  // Returns false, changing nothing, when the write could not be read back as
  // one key: an empty (after trimming) section or key name, a line break or NUL
  // in any text, "=" in the key name, a key name starting with "[" or ";", or
  // "]" in the section name.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  // Every key that Find can reach, as (section, key) in file order, with the
  // names spelled as in the file (trimmed).
  std::vector<std::pair<std::string, std::string>> Keys() const;

 private:
  struct Section {
    size_t headerLine = 0;   // index into lines_
    size_t lastKeyLine = 0;  // the header itself while the section has no key
    std::unordered_map<std::string, size_t> keys;  // folded name -> first line
  };
  struct Line {
    size_t begin = 0;        // first byte of the line
    size_t end = 0;          // end of its content (before the line end)
    size_t next = 0;         // first byte after the line end
    size_t nameBegin = 0, nameEnd = 0;    // key lines: the trimmed name
    size_t valueBegin = 0, valueEnd = 0;  // key lines: the trimmed value
    size_t afterEquals = 0;               // key lines: the byte after the "="
  };

  void Parse();
  const Section* FindSection(std::string_view trimmedSection) const;

  std::string bytes_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;                       // first of each name only
  std::unordered_map<std::string, size_t> sectionIndex_;  // folded name -> sections_
};

}  // namespace profile
