/*
 * Builds new strings from views: replacement, upper case, trimming and blank test on spaces only,
 * and splitting.
 */
#include "data/texto.h"

#include "vb/strings.h"

namespace data::texto {

// Matches are non-overlapping and scanned left to right, so "aaa" with "aa" replaced by "b" gives
// "ba".
std::string Substituir(std::string_view s, std::string_view de, std::string_view para) {
  if (de.empty()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  size_t pos = 0;
  for (;;) {
    size_t achado = s.find(de, pos);
    if (achado == std::string_view::npos) break;
    r.append(s.substr(pos, achado - pos));
    r.append(para);
    pos = achado + de.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::string Maiusculas(std::string_view s) { return vb::UCase(s); }

std::string Aparar(std::string_view s) {
  // Only ' ' is removed, so tabs and line breaks at the edges stay.
  size_t i = 0, f = s.size();
  while (i < f && s[i] == ' ') ++i;
  while (f > i && s[f - 1] == ' ') --f;
  return std::string(s.substr(i, f - i));
}

// An empty text is blank too, since find_first_not_of finds nothing.
bool EmBranco(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Adjacent or trailing separators give empty entries: "a,,b" gives {"a","","b"} and "a," gives
// {"a",""}.
std::vector<std::string> Dividir(std::string_view s, char separador) {
  std::vector<std::string> partes;
  if (s.empty()) return partes;
  size_t pos = 0;
  for (;;) {
    size_t achado = s.find(separador, pos);
    if (achado == std::string_view::npos) break;
    partes.emplace_back(s.substr(pos, achado - pos));
    pos = achado + 1;
  }
  partes.emplace_back(s.substr(pos));
  return partes;
}

}  // namespace data::texto
