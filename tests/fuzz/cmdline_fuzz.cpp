// Feeds arbitrary command lines to the parser: it must never crash, and what it
// accepts must be consistent with what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/linha_comando.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view arg(reinterpret_cast<const char*>(data), size);
  auto r = app::LerArgumento(arg);
  if (r.argumentos) {
    if (r.recusa != app::Recusa::kNenhuma) std::abort();
    // Every accepted line has the three mandatory separators.
    size_t n = 0;
    for (char c : arg) n += c == ';';
    if (n < 3 || n > 5) std::abort();
    if (r.argumentos->caminhoBanco.empty()) std::abort();
    if (r.argumentos->caminhoBanco.find(';') != std::string::npos) std::abort();
    if (r.argumentos->destino.find(';') != std::string::npos) std::abort();
  } else if (r.recusa == app::Recusa::kNenhuma) {
    std::abort();
  }
  return 0;
}
