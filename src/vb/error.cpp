/*
 * Implements the error object and the two throwing helpers declared with it. Error stores a
 * number, a description and a source, and an empty description is replaced by the number's
 * Portuguese default text both in what() and in Description(). Raise always throws an Error built
 * from its arguments, and End throws an EndProgram carrying the exit status for main() to catch.
 */
#include "vb/error.h"

namespace vb {

// The base class is initialised first, so it reads description before description_ moves from it;
// swapping that order would leave what() with an empty text.
Error::Error(long number, std::string description, std::string source)
    : std::runtime_error(description.empty() ? DefaultDescription(number) : description),
      number_(number),
      description_(description.empty() ? DefaultDescription(number) : std::move(description)),
      source_(std::move(source)) {}

// Numbers without a case, such as 1000, get the generic application-defined text; 32755 is the
// common dialog's Cancel.
std::string Error::DefaultDescription(long number) {
  switch (number) {
    case 3: return "Return sem GoSub";
    case 5: return "Chamada de procedimento ou argumento inválido";
    case 6: return "Estouro";
    case 7: return "Memória insuficiente";
    case 9: return "Subscrito fora do intervalo";
    case 10: return "Esta matriz é fixa ou está temporariamente bloqueada";
    case 11: return "Divisão por zero";
    case 13: return "Tipos incompatíveis";
    case 14: return "Espaço de seqüência insuficiente";
    case 28: return "Espaço de pilha insuficiente";
    case 35: return "Sub ou Function não definida";
    case 48: return "Erro ao carregar a DLL";
    case 51: return "Erro interno";
    case 52: return "Nome ou número de arquivo incorreto";
    case 53: return "Arquivo não encontrado";
    case 54: return "Modo de arquivo incorreto";
    case 55: return "O arquivo já está aberto";
    case 57: return "Erro de E/S do dispositivo";
    case 58: return "O arquivo já existe";
    case 61: return "Disco cheio";
    case 62: return "Entrada depois do final do arquivo";
    case 67: return "Número excessivo de arquivos";
    case 68: return "Dispositivo não disponível";
    case 70: return "Permissão negada";
    case 71: return "Disco não está pronto";
    case 75: return "Erro de acesso a caminho/arquivo";
    case 76: return "Caminho não encontrado";
    case 91: return "Variável de objeto ou variável do bloco With não definida";
    case 92: return "Loop For não inicializado";
    case 94: return "Uso inválido de Null";
    case 380: return "Valor de propriedade inválido";
    case 424: return "Objeto necessário";
    case 429: return "O componente ActiveX não pode criar o objeto";
    case 438: return "O objeto não oferece suporte para esta propriedade ou método";
    case 482: return "Erro de impressora";
    case 484: return "Problema ao obter informações da impressora. Verifique se a impressora está configurada corretamente";
    case 32755: return "Cancelar foi selecionado.";
    default: return "Erro definido pelo aplicativo ou pelo objeto";
  }
}

// Never returns: every call ends in a throw, and an empty description takes the default for the
// number.
void Raise(long number, std::string description, std::string source) {
  throw Error(number, std::move(description), std::move(source));
}

// EndProgram is a plain struct, not derived from std::exception, so handlers for std::exception or
// vb::Error do not stop it on its way to main().
void End(int exitStatus) { throw EndProgram{exitStatus}; }

}  // namespace vb
