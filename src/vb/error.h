// Run-time errors as the language runtime raises them: a number the code decides
// on and a Portuguese description, plus the name of the routine that raised it.
#pragma once

#include <stdexcept>
#include <string>

namespace vb {

// Run-time error numbers used across the program.
enum ErrorNumber : long {
  kInvalidProcedureCall = 5,   // "Chamada de procedimento ou argumento inválido"
  kOverflow = 6,               // "Estouro"
  kOutOfMemory = 7,            // "Memória insuficiente"
  kSubscriptOutOfRange = 9,    // "Subscrito fora do intervalo"
  kDivisionByZero = 11,        // "Divisão por zero"
  kTypeMismatch = 13,          // "Tipos incompatíveis"
  kFileNotFound = 53,          // "Arquivo não encontrado"
  kPermissionDenied = 70,      // "Permissão negada"
  kPathFileAccessError = 75,   // "Erro de acesso a caminho/arquivo"
  kPathNotFound = 76,          // "Caminho não encontrado"
  kObjectNotSet = 91,          // "Variável de objeto ou variável do bloco With não definida"
  kInvalidUseOfNull = 94,      // "Uso inválido de Null"
  kMethodNotSupported = 438,   // "O objeto não oferece suporte para esta propriedade ou método"
  kCancelSelected = 32755,     // the common dialog's Cancel
};

class Error : public std::runtime_error {
 public:
  // An empty description takes the runtime's own text for the number.
  explicit Error(long number, std::string description = {}, std::string source = {});

  long Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const std::string& Source() const noexcept { return source_; }

  // The runtime's Portuguese description of a number, as a Portuguese-language
  // runtime gives it; "Erro definido pelo aplicativo ou pelo objeto" for numbers
  // it does not know.
  static std::string DefaultDescription(long number);

 private:
  long number_;
  std::string description_;
  std::string source_;
};

// Err.Raise.
[[noreturn]] void Raise(long number, std::string description = {}, std::string source = {});

// The End statement: stops the program with an exit status. Thrown, not
// std::exit, so that destructors run (files close, jobs are abandoned) and so
// that tests can observe it. main() catches it and returns the status.
struct EndProgram {
  int exitStatus;
};
[[noreturn]] void End(int exitStatus);

// Exit statuses of the program (documented in the README).
enum ExitStatus : int {
  kExitProduced = 0,      // the job ran to its end
  kExitStopped = 1,       // stopped after a message (database, document, ...)
  kExitBadArgument = 2,   // the command line was not understood; nothing shown
};

}  // namespace vb
