/*
 * Keeps the registered passwords in one process-wide set and masks them in texts; RemoverSegredos
 * runs three passes in a fixed order, using FindNoCase and ReplaceAll for the matching.
 */
#include "support/segredos.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace support {
namespace {

std::set<std::string>& Segredos() {
  // Being a std::set, it keeps one entry when the same password is registered twice.
  static std::set<std::string> s;
  return s;
}

// Case-insensitive (ASCII) search, as the connect texts are written in any case.
size_t FindNoCase(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() &&
           std::tolower(static_cast<unsigned char>(hay[i + k])) ==
               std::tolower(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to, bool noCase) {
  size_t pos = 0;
  while ((pos = noCase ? FindNoCase(s, from, pos) : s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continuing after the inserted text keeps a replacement from being matched again.
    pos += to.size();
  }
}

}  // namespace

void RegistrarSegredo(const std::string& senha) {
  if (!senha.empty()) Segredos().insert(senha);
}

void LimparSegredos() { Segredos().clear(); }

std::string RemoverSegredos(const std::string& texto) {
  std::string s = texto;
  // Longest first, so that a password that contains another is removed whole.
  std::vector<std::string> segredos(Segredos().begin(), Segredos().end());
  // With "ab" and "abc" registered, removing ";pwd=ab" first would leave the "c" of ";pwd=abc"
  // behind.
  std::sort(segredos.begin(), segredos.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& senha : segredos) ReplaceAll(s, ";pwd=" + senha, "", true);

  size_t pos = 0;
  // Worked: "UID=sa;PWD=abc123;DATABASE" becomes "UID=sa;PWD=***;DATABASE" and the search resumes
  // after "***"; an empty value, as in a bare "pwd=", is left as is.
  while ((pos = FindNoCase(s, "pwd=", pos)) != std::string::npos) {
    size_t inicio = pos + 4;
    size_t fim = inicio;
    while (fim < s.size() && s[fim] != ';' && s[fim] != '\'' && s[fim] != '"' && s[fim] != '\r' &&
           s[fim] != '\n')
      ++fim;
    if (fim > inicio) s.replace(inicio, fim - inicio, "***");
    pos = inicio + (fim > inicio ? 3 : 0);
  }
  // Bare occurrences come last, after the "pwd=" passes have dealt with those inside connect
  // texts.
  for (const auto& senha : segredos) ReplaceAll(s, senha, "***", false);
  return s;
}

}  // namespace support
