// Versions of component files: the stamp a component library carries (an ELF
// note, see QUELT_FILE_VERSION in component_abi.h), read from the file without
// loading it, and the two text forms the program compares versions in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Where a file's version stamp is and what it says.
struct CarimboVersao {
  std::uint64_t offset = 0;    // file offset of the version text
  std::uint32_t capacidade = 0;  // bytes reserved for it (NUL-padded)
  std::string texto;           // "10.1.1.0"
};

// The stamp of a file; nothing when the file cannot be read, is not an ELF
// file, or carries no stamp. Never raises.
std::optional<CarimboVersao> LocalizarCarimboVersao(const std::string& arquivo);

// The raw product version of a file ("10.1.1.0"), or "" (fVersaoArquivo).
std::string VersaoArquivoBruta(const std::string& arquivo);

// A raw version in the form whole.NN.NNN from its first three parts (missing
// ones count as 0): "10.1.1.0" -> "10.01.001". "" gives "". Raises 13 when a
// part is not a whole number.
std::string FormatarVersaoProduto(const std::string& versaoBruta);

// The comparable form NN.NN.NNN.NNN of a version: exactly four parts (extra
// ones dropped, missing or empty ones 0), parts 1 and 2 with at least two
// digits, 3 and 4 with at least three. "9.5" -> "09.05.000.000". Texts of
// this form compare as versions, character by character. A part that is not
// a number is kept as it is. Never raises.
std::string VersionFormated(const std::string& vVersion);

}  // namespace host
