// Small text helpers of the data layer (internal): blanks trimmed as the
// runtime's Trim does (line breaks stay), letter case folded as UCase does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data::texto {

// Every occurrence of `de` replaced by `para` (none when `de` is empty).
std::string Substituir(std::string_view s, std::string_view de, std::string_view para);
// Upper-cased as UCase does (accented letters too).
std::string Maiusculas(std::string_view s);
// Leading and trailing blanks removed (blanks only, as Trim does: line breaks stay).
std::string Aparar(std::string_view s);
// True when the text is empty or only blanks.
bool EmBranco(std::string_view s);
// Split at every occurrence of the separator; an empty text gives no entry
// (as the runtime's Split does).
std::vector<std::string> Dividir(std::string_view s, char separador);
// Apostrophes doubled, for a value placed between apostrophes in SQL.
inline std::string Apostrofos(std::string_view s) { return Substituir(s, "'", "''"); }

}  // namespace data::texto
