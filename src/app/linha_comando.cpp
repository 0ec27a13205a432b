/*
 * Splits the one joined command-line argument into the fields of Argumentos and reports a Recusa
 * code instead of raising. LerArgumento trims the text, then takes fields one at a time with
 * Campo, so each field needs its own closing ";". The first three fields are mandatory, and the
 * fourth and fifth are read only while trimmed text remains. Inteiro turns number fields into
 * integers, accepting blanks and a leading plus sign and rejecting values outside the target type.
 * Letter case is ignored only when matching words.
 */
#include "app/linha_comando.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace app {
namespace {

// Only these four characters count as blanks, so a vertical tab or form feed stays part of a
// field.
bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && EhBranco(s.front())) s.remove_prefix(1);
  while (!s.empty() && EhBranco(s.back())) s.remove_suffix(1);
  return s;
}

// Lengths must agree first; characters are then compared after std::toupper, so only single-byte
// case pairs match.
bool IgualSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool ComecaSemCaixa(std::string_view s, std::string_view prefixo) {
  return s.size() >= prefixo.size() && IgualSemCaixa(s.substr(0, prefixo.size()), prefixo);
}

// A whole number with an optional sign and blanks around it.
template <typename T>
std::optional<T> Inteiro(std::string_view s) {
  s = Aparar(s);
  // from_chars accepts a minus sign but not a plus, so the plus is stripped here: "+7" becomes 7,
  // and a lone "+" is left empty and refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  // The whole text must be consumed: "12abc" stops before "abc" and is refused, and a value beyond
  // long long reports an error.
  auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erro != std::errc() || fim != s.data() + s.size()) return std::nullopt;
  // The range check against T comes after parsing into long long, so "40000" is refused for
  // int16_t but accepted for int32_t.
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(v);
}

// The reprint flag: a number (0 is false) or the Boolean words.
std::optional<bool> Booleano(std::string_view s) {
  s = Aparar(s);
  if (s.empty()) return false;  // an empty field is an absent one
  if (IgualSemCaixa(s, "TRUE") || IgualSemCaixa(s, "VERDADEIRO")) return true;
  if (IgualSemCaixa(s, "FALSE") || IgualSemCaixa(s, "FALSO")) return false;
  // Any whole number other than 0 means true, so "-1" and "2" both ask for a reprint; "1.0" is
  // neither a number nor a word and is refused.
  if (auto n = Inteiro<long long>(s)) return *n != 0;
  return std::nullopt;
}

// Takes the text before the first ";" and leaves the rest in `resto`.
std::optional<std::string_view> Campo(std::string_view& resto) {
  size_t p = resto.find(';');
  // Without a ";" nothing is taken and resto is left as it was.
  if (p == std::string_view::npos) return std::nullopt;
  std::string_view campo = resto.substr(0, p);
  resto.remove_prefix(p + 1);
  return campo;
}

ResultadoLeitura Recusar(Recusa r) { return {std::nullopt, r}; }

}  // namespace

ResultadoLeitura LerArgumento(std::string_view argumento) {
  std::string_view resto = Aparar(argumento);
  if (resto.empty()) return Recusar(Recusa::kVazio);
  // A text with no ";" at all gets its own code, separate from a later mandatory field that lacks
  // its separator.
  if (resto.find(';') == std::string_view::npos) return Recusar(Recusa::kSemSeparador);

  Argumentos a;
  // The check above guarantees at least one ";", so caminho always has a value.
  auto caminho = Campo(resto);
  auto link = Campo(resto);
  if (!link) return Recusar(Recusa::kCampoSemFim);
  auto impressora = Campo(resto);
  if (!impressora) return Recusar(Recusa::kCampoSemFim);
  a.caminhoBanco = std::string(Aparar(*caminho));
  // The separators are checked before the path, so ";1;" yields kCampoSemFim rather than
  // kCaminhoVazio.
  if (a.caminhoBanco.empty()) return Recusar(Recusa::kCaminhoVazio);
  auto l = Inteiro<int32_t>(*link);
  if (!l) return Recusar(Recusa::kLinkInvalido);
  a.link = *l;
  auto i = Inteiro<int16_t>(*impressora);
  if (!i) return Recusar(Recusa::kImpressoraInvalida);
  a.impressora = *i;

  // "QUELT.MDB;1;1;" leaves resto empty, so reimpressao stays false and destino stays empty;
  // "QUELT.MDB;1;1;true;PDF;" fills both, and an empty fourth field ";;" reads as false.
  if (!Aparar(resto).empty()) {
    auto reimpressao = Campo(resto);
    if (!reimpressao) return Recusar(Recusa::kCampoSemFim);
    auto r = Booleano(*reimpressao);
    if (!r) return Recusar(Recusa::kReimpressaoInvalida);
    a.reimpressao = *r;
  }
  if (!Aparar(resto).empty()) {
    auto destino = Campo(resto);
    if (!destino) return Recusar(Recusa::kCampoSemFim);
    a.destino = std::string(Aparar(*destino));
  }
  // Anything left after the fifth field is refused, even a complete sixth field such as "x;".
  if (!Aparar(resto).empty()) return Recusar(Recusa::kTextoAposCampos);
  return {std::move(a), Recusa::kNenhuma};
}

// The arguments are joined with single blanks, so {"a", "b;1;1;"} becomes "a b;1;1;"; an empty
// list gives "".
std::string JuntarArgumentos(const std::vector<std::string>& argumentos) {
  std::string s;
  for (size_t i = 0; i < argumentos.size(); ++i) {
    if (i) s += ' ';
    s += argumentos[i];
  }
  return s;
}

// Only the prefix is tested, case ignored, so "clipboard2" also counts as the clipboard.
bool DestinoClipboard(std::string_view destino) { return ComecaSemCaixa(destino, "CLIPBOARD"); }
bool DestinoPDF(std::string_view destino) { return ComecaSemCaixa(destino, "PDF"); }

}  // namespace app
