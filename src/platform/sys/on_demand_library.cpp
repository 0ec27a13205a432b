/*
 * Opens a shared library with dlopen on the first Symbol call and looks up functions by name with
 * dlsym. A failed open or lookup becomes a vb::Error that names the library and its purpose. One
 * mutex guards the handle for both Symbol and IsOpen.
 */
#include "platform/sys/on_demand_library.h"

#include <dlfcn.h>

#include <utility>

#include "vb/error.h"

namespace sys {

namespace {
constexpr long kErrorLoadingLibrary = 48;   // "Erro ao carregar DLL"
constexpr long kEntryPointNotFound = 453;  // "Ponto de entrada da DLL não encontrado"
}  // namespace

OnDemandLibrary::OnDemandLibrary(std::string soname, std::string purpose)
    : soname_(std::move(soname)), purpose_(std::move(purpose)) {}

// Never closed: function addresses handed out stay valid until the process ends.
OnDemandLibrary::~OnDemandLibrary() = default;

bool OnDemandLibrary::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handle_ != nullptr;
}

// Callers must already hold mutex_, as Symbol does. A failed open leaves handle_ null, so the next
// Symbol call tries again.
void OnDemandLibrary::Open() {
  if (handle_) return;
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw vb::Error(kErrorLoadingLibrary,
                    "Não foi possível carregar a biblioteca " + soname_ + " (" + purpose_ + "): " +
                        (why ? why : "motivo desconhecido") + ".",
                    soname_);
  }
}

void* OnDemandLibrary::Symbol(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Open();
  // Clears any pending loader error before the lookup.
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p) {
    throw vb::Error(kEntryPointNotFound,
                    std::string("A biblioteca ") + soname_ + " (" + purpose_ + ") não tem a função " + name + ".",
                    soname_);
  }
  return p;
}

}  // namespace sys
