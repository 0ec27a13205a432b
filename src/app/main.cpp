/*
 * Runs app::Executar on the arguments after the program name and returns its status.
 */
#include <string>
#include <vector>

#include "app/imprime_orcamento.h"

int main(int argc, char** argv) {
  std::vector<std::string> argumentos(argv + 1, argv + argc);
  return app::Executar(argumentos);
}
