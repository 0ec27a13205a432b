/*
 * Parses a Windows-1252 settings text into Line records that hold only offsets into bytes_, and
 * into sections indexed by their case-folded name. A section's keys map folded names to line
 * indices, and the first occurrence of a section or key is the only one read. Find and Keys read
 * through these offsets. Set edits bytes_ in place and then calls Parse again, so lines_,
 * sections_ and sectionIndex_ always describe the current bytes.
 */
#include "platform/profile/ini_document.h"

#include <cstdint>

namespace profile {
namespace {

// Lower-cases one byte: ASCII A..Z and bytes 0xC0..0xDE other than 0xD7 gain 0x20, four more pairs
// are mapped by hand, and every other byte is returned unchanged.
char FoldChar(char ch) {
  auto c = static_cast<uint8_t>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 0x20);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);  // Š
    case 0x8C: return static_cast<char>(0x9C);  // Œ
    case 0x8E: return static_cast<char>(0x9E);  // Ž
    case 0x9F: return static_cast<char>(0xFF);  // Ÿ
    default: return ch;
  }
}

bool HasLineBreakOrNul(std::string_view s) {
  // The view is built with length 3 so that the NUL is part of the set; a plain literal would stop
  // at it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string FoldAnsi(std::string_view ansi) {
  std::string out(ansi);
  for (char& c : out) c = FoldChar(c);
  return out;
}

bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

// Returns a view into the same buffer, which Parse relies on to turn trimmed names and values back
// into offsets.
std::string_view TrimProfile(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsProfileBlank(s[b])) ++b;
  while (e > b && IsProfileBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

// Every stored position is an offset into bytes_, so this must run again after any edit.
void IniDocument::Parse() {
  lines_.clear();
  sections_.clear();
  sectionIndex_.clear();
  const std::string_view all(bytes_);
  Section* current = nullptr;  // null before the first section and inside duplicates
  size_t pos = 0;
  while (pos < all.size()) {
    Line line;
    line.begin = pos;
    size_t nl = all.find('\n', pos);
    if (nl == std::string_view::npos) {
      line.end = line.next = all.size();
    } else {
      line.next = nl + 1;
      // end leaves out a "\r" just before the "\n". next is where the following line begins, and
      // it equals end only on a last line with no line break, a case Set checks for.
      line.end = (nl > pos && all[nl - 1] == '\r') ? nl - 1 : nl;
    }
    pos = line.next;
    const size_t index = lines_.size();
    lines_.push_back(line);
    Line& l = lines_.back();

    std::string_view content = all.substr(l.begin, l.end - l.begin);
    std::string_view trimmed = TrimProfile(content);
    if (trimmed.empty() || trimmed.front() == ';') continue;  // blank or comment

    if (trimmed.front() == '[') {
      // The last ']' closes the name, and the name between the brackets is trimmed: "[a]" gives
      // close 2 and the name "a". A line starting with '[' but holding no ']' falls through and
      // may be read as a key.
      size_t close = trimmed.rfind(']');
      if (close != std::string_view::npos) {
        std::string folded = FoldAnsi(TrimProfile(trimmed.substr(1, close - 1)));
        auto [it, added] = sectionIndex_.emplace(std::move(folded), sections_.size());
        if (added) {
          sections_.push_back(Section{index, index, {}});
          current = &sections_.back();
        } else {
          current = nullptr;  // a later section of a known name is never read
        }
        continue;
      }
    }

    // The first '=' splits the line, so a value may itself contain '='.
    size_t eq = content.find('=');
    if (eq == std::string_view::npos) continue;  // odd line
    std::string_view name = TrimProfile(content.substr(0, eq));
    if (name.empty()) continue;
    std::string_view rest = content.substr(eq + 1);
    std::string_view value = TrimProfile(rest);
    l.nameBegin = static_cast<size_t>(name.data() - all.data());
    l.nameEnd = l.nameBegin + name.size();
    l.afterEquals = l.begin + eq + 1;
    // An empty value is placed right after the '=', so Find returns an empty view there and Set
    // replaces from there.
    l.valueBegin = value.empty() ? l.afterEquals : static_cast<size_t>(value.data() - all.data());
    l.valueEnd = l.valueBegin + value.size();
    // Keys before the first section or under a repeated header keep their offsets but belong to no
    // section. emplace leaves an existing name alone, so the first of two equal keys wins.
    if (current) {
      current->keys.emplace(FoldAnsi(name), index);
      current->lastKeyLine = index;
    }
  }
}

const IniDocument::Section* IniDocument::FindSection(std::string_view trimmedSection) const {
  auto it = sectionIndex_.find(FoldAnsi(trimmedSection));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  // Both names are trimmed and folded the same way Parse stored them.
  const Section* s = FindSection(TrimProfile(section));
  if (!s) return std::nullopt;
  auto k = s->keys.find(FoldAnsi(TrimProfile(key)));
  if (k == s->keys.end()) return std::nullopt;
  const Line& l = lines_[k->second];
  std::string_view v(bytes_.data() + l.valueBegin, l.valueEnd - l.valueBegin);
  // One pair of matching quotes, double or single, is dropped: a value written as 'a b' gives a b,
  // and a lone quote stays. The view points into bytes_ and is no longer valid after Set.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimProfile(section);
  key = TrimProfile(key);
  // Each rejected write returns false and leaves bytes_ untouched. This covers empty names, line
  // breaks or NUL, and section or key text that Parse would read back differently.
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
    return false;
  if (key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
    return false;
  if (section.find(']') != std::string_view::npos) return false;

  const Section* s = FindSection(section);
  if (s) {
    auto k = s->keys.find(FoldAnsi(key));
    // Writing novo over "Nome = velho\r\n" gives "Nome =novo\r\n": only the text after '=' up to
    // the line's end is replaced, and the line ending stays.
    if (k != s->keys.end()) {
      const Line& l = lines_[k->second];
      // The blanks around the old value go with it, so that writing the same
      // value twice leaves the same line.
      bytes_.replace(l.afterEquals, l.end - l.afterEquals, value);
    } else {
      // A new key goes right after the section's last key, or after its header when it has none,
      // ahead of any blank or comment lines that follow.
      const Line& after = lines_[s->lastKeyLine];
      std::string add;
      if (after.next == after.end) add += "\r\n";  // the last line had no end
      add.append(key).append("=").append(value).append("\r\n");
      bytes_.insert(after.next, add);
    }
  } else {
    // An unknown section is appended at the end of the text with CRLF line endings.
    std::string add;
    if (!bytes_.empty()) {
      if (bytes_.back() != '\n') add += "\r\n";
      // A blank line between sections, unless the file already ends with one.
      const Line& last = lines_.back();
      if (!TrimProfile(std::string_view(bytes_).substr(last.begin, last.end - last.begin)).empty())
        add += "\r\n";
    }
    add.append("[").append(section).append("]\r\n");
    add.append(key).append("=").append(value).append("\r\n");
    bytes_ += add;
  }
  // The edit shifted offsets after it, so the index is rebuilt.
  Parse();
  return true;
}

// Gives section and key pairs in file order, in their written spelling; keys outside any section
// or under a repeated header are left out.
std::vector<std::pair<std::string, std::string>> IniDocument::Keys() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Section& s : sections_) {
    const Line& h = lines_[s.headerLine];
    std::string_view header = TrimProfile(std::string_view(bytes_).substr(h.begin, h.end - h.begin));
    // The section name is cut again from the header's own text, so its original case is returned
    // instead of the folded index key.
    std::string name(TrimProfile(header.substr(1, header.rfind(']') - 1)));
    for (size_t i = s.headerLine + 1; i <= s.lastKeyLine; ++i) {
      const Line& l = lines_[i];
      if (l.nameEnd == l.nameBegin) continue;
      std::string key = bytes_.substr(l.nameBegin, l.nameEnd - l.nameBegin);
      auto k = s.keys.find(FoldAnsi(key));
      // Only the line that the index holds for this name is listed, so a repeated key appears
      // once, at its first occurrence.
      if (k != s.keys.end() && k->second == i) out.emplace_back(name, std::move(key));
    }
  }
  return out;
}

}  // namespace profile
