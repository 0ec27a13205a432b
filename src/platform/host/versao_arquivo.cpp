/*
 * Finds the version stamp of a component file by reading its ELF headers directly, without loading
 * the file, and turns raw version text into the two forms the program compares.
 * LocalizarCarimboVersao opens the file, checks the ELF magic and little-endian data, and picks
 * the 32- or 64-bit layout. FindInElf gathers note regions from the section table, or from the
 * program headers when no note section turns up, and FindInRegion walks each region's notes for
 * the one whose type and owner match the component ABI. The formatting half splits at dots and
 * pads each part with zeros.
 */
#include "platform/host/versao_arquivo.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/host/component_abi.h"
#include "vb/error.h"

namespace host {
namespace {

// Reads exactly n bytes at off; false on any shortfall.
bool ReadAt(int fd, std::uint64_t off, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    // pread may return fewer bytes than asked, so the loop resumes where it stopped; 0 (end of
    // file) or -1 gives false, so a truncated file reads as having no stamp.
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
    if (r <= 0) return false;
    p += r;
    off += static_cast<std::uint64_t>(r);
    n -= static_cast<size_t>(r);
  }
  return true;
}

// A region of the file that holds notes.
struct NoteRegion {
  std::uint64_t offset, size, align;
};

// Walks the notes of one region looking for the version note.
std::optional<CarimboVersao> FindInRegion(int fd, const NoteRegion& r) {
  constexpr std::uint64_t kMaxRegion = 1 << 20;  // a version note region is tiny
  // Empty regions and regions over 1 MiB are skipped before the buffer is allocated, so a damaged
  // header's huge size cannot demand a huge allocation.
  if (r.size == 0 || r.size > kMaxRegion) return std::nullopt;
  std::vector<unsigned char> data(r.size);
  if (!ReadAt(fd, r.offset, data.data(), data.size())) return std::nullopt;
  // Note fields are padded to the region's alignment: 8 when the header says 8, otherwise 4 (also
  // for 0 or 1). Example: namesz 6 with alignment 4 gives up(6) = 8, so the descriptor starts 20
  // bytes after the note.
  std::uint64_t align = r.align == 8 ? 8 : 4;
  auto up = [align](std::uint64_t v) { return (v + align - 1) & ~(align - 1); };
  std::uint64_t pos = 0;
  // Each note starts with three 32-bit words (12 bytes), copied out with memcpy because the buffer
  // offset need not be aligned; host byte order matches the little-endian check made before.
  while (pos + 12 <= data.size()) {
    std::uint32_t namesz, descsz, type;
    std::memcpy(&namesz, &data[pos], 4);
    std::memcpy(&descsz, &data[pos + 4], 4);
    std::memcpy(&type, &data[pos + 8], 4);
    std::uint64_t name = pos + 12;
    std::uint64_t desc = name + up(namesz);
    std::uint64_t next = desc + up(descsz);
    // A note whose descriptor runs past the end of the region ends the walk.
    if (desc > data.size() || desc + descsz > data.size()) break;
    // A match needs the type, the exact name length and name bytes, and a descriptor that is not
    // empty.
    if (type == QUELT_VERSION_NOTE_TYPE && namesz == sizeof(QUELT_VERSION_NOTE_OWNER) &&
        std::memcmp(&data[name], QUELT_VERSION_NOTE_OWNER, namesz) == 0 && descsz > 0) {
      const char* text = reinterpret_cast<const char*>(&data[desc]);
      CarimboVersao c;
      // offset is absolute in the file and capacidade is the whole descriptor, NUL padding
      // included; the text stops at the first NUL or at descsz, whichever comes first.
      c.offset = r.offset + desc;
      c.capacidade = descsz;
      c.texto.assign(text, strnlen(text, descsz));
      return c;
    }
    // Makes sure the walk always ends, even if the size sums wrap around.
    if (next <= pos) break;
    pos = next;
  }
  return std::nullopt;
}

template <class Ehdr, class Shdr, class Phdr>
std::optional<CarimboVersao> FindInElf(int fd) {
  Ehdr eh;
  if (!ReadAt(fd, 0, &eh, sizeof eh)) return std::nullopt;
  std::vector<NoteRegion> regions;
  // Sections first (they give exact bounds); a file stripped of its section
  // table still has its note segments.
  if (eh.e_shoff != 0 && eh.e_shentsize == sizeof(Shdr) && eh.e_shnum > 0 && eh.e_shnum < 4096) {
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
      Shdr sh;
      if (!ReadAt(fd, eh.e_shoff + std::uint64_t(i) * sizeof(Shdr), &sh, sizeof sh)) break;
      if (sh.sh_type == SHT_NOTE) regions.push_back({sh.sh_offset, sh.sh_size, sh.sh_addralign});
    }
  }
  if (regions.empty() && eh.e_phoff != 0 && eh.e_phentsize == sizeof(Phdr) && eh.e_phnum > 0 &&
      eh.e_phnum < 4096) {
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
      Phdr ph;
      if (!ReadAt(fd, eh.e_phoff + std::uint64_t(i) * sizeof(Phdr), &ph, sizeof ph)) break;
      if (ph.p_type == PT_NOTE) regions.push_back({ph.p_offset, ph.p_filesz, ph.p_align});
    }
  }
  // Regions are searched in table order; the first matching note wins.
  for (const auto& r : regions)
    if (auto c = FindInRegion(fd, r)) return c;
  return std::nullopt;
}

}  // namespace

std::optional<CarimboVersao> LocalizarCarimboVersao(const std::string& arquivo) {
  if (arquivo.empty()) return std::nullopt;
  int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char ident[EI_NIDENT];
  std::optional<CarimboVersao> found;
  // Only little-endian ELF files are examined; any other file, or an unknown class byte, gives
  // nothing.
  if (ReadAt(fd, 0, ident, sizeof ident) && std::memcmp(ident, ELFMAG, SELFMAG) == 0 &&
      ident[EI_DATA] == ELFDATA2LSB) {
    if (ident[EI_CLASS] == ELFCLASS64)
      found = FindInElf<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(fd);
    else if (ident[EI_CLASS] == ELFCLASS32)
      found = FindInElf<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(fd);
  }
  ::close(fd);
  return found;
}

std::string VersaoArquivoBruta(const std::string& arquivo) {
  auto c = LocalizarCarimboVersao(arquivo);
  return c ? c->texto : std::string();
}

namespace {

// Splits at "." into parts.
std::vector<std::string> Split(const std::string& s) {
  // There is always at least one part: "" gives [""], and "1..2" gives ["1", "", "2"].
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A run of digits as a whole number's text, at least width digits.
std::string Pad(std::string digits, size_t width) {
  // Leading zeros are stripped, then zeros are padded back up to width. Pad("007", 2) gives "07",
  // Pad("000", 3) gives "000", and a wider number such as Pad("12345", 3) is kept whole.
  size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// A part as a whole number (blanks around it allowed, as the runtime reads
// numbers); raises 13 when it is not one.
std::string WholePart(std::string part, size_t width) {
  // Only spaces are trimmed; a part that is blank or empty counts as 0.
  size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
  part = b == std::string::npos ? std::string() : part.substr(b, e - b + 1);
  if (part.empty()) part = "0";
  if (!AllDigits(part)) vb::Raise(vb::kTypeMismatch, {}, "Trelmax.GetFileVersion");
  return Pad(part, width);
}

}  // namespace

std::string FormatarVersaoProduto(const std::string& versaoBruta) {
  if (versaoBruta.empty()) return {};
  auto parts = Split(versaoBruta);
  // "10.1" becomes ["10", "1", ""] and then "10.01.000".
  parts.resize(3);  // the fourth part is not used; missing ones are empty
  return WholePart(parts[0], 1) + "." + WholePart(parts[1], 2) + "." + WholePart(parts[2], 3);
}

std::string VersionFormated(const std::string& vVersion) {
  auto parts = Split(vVersion);
  parts.resize(4);
  static constexpr size_t kWidth[] = {2, 2, 3, 3};
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    std::string p = parts[i].empty() ? "0" : parts[i];
    if (i) out += '.';
    out += AllDigits(p) ? Pad(p, kWidth[i]) : p;
  }
  return out;
}

}  // namespace host
