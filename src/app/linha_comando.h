// The command line: one argument of up to five ";"-terminated fields
//
//   database path ; LINK ; printer selector ; [reprint flag ; [destination ;]]
//
// Fields are taken from the left, each the text before the first ";" of what
// remains. Fields 4 and 5 are read only while the remainder, trimmed, is not
// empty; after five fields nothing may remain. Fields are recognised without
// regard to letter case ("clipboard", "Pdf", "true"), but the database path and
// a PDF folder or file name keep the case the caller gave, since Linux paths
// are case-sensitive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Argumentos {
  std::string caminhoBanco;
  int32_t link = 0;
  int16_t impressora = 0;
  bool reimpressao = false;
  std::string destino;  // as given; tests use the upper-case prefix
};

// Why an argument was refused (for the README and the tests; the program
// itself ends silently on every one of them).
enum class Recusa {
  kNenhuma,
  kVazio,             // empty after trimming
  kSemSeparador,      // no ";" at all
  kCampoSemFim,       // a mandatory field without its ";"
  kCaminhoVazio,      // field 1 empty
  kLinkInvalido,      // field 2 not a whole number in the 32-bit range
  kImpressoraInvalida,// field 3 not a whole number in the 16-bit range
  kReimpressaoInvalida,// field 4 neither a number nor True/False
  kTextoAposCampos,   // text after the fifth field
};

struct ResultadoLeitura {
  std::optional<Argumentos> argumentos;
  Recusa recusa = Recusa::kNenhuma;
};

// Reads the whole argument (already joined). Never raises.
ResultadoLeitura LerArgumento(std::string_view argumento);

// The process's command line as the platform hands it: the arguments joined
// with blanks.
std::string JuntarArgumentos(const std::vector<std::string>& argumentos);

// Destination tests on gDestino, without regard to letter case.
bool DestinoClipboard(std::string_view destino);  // first 9 characters "CLIPBOARD"
bool DestinoPDF(std::string_view destino);        // begins with "PDF"

}  // namespace app
