/*
 * Loads component libraries with dlopen and reaches objects of their classes through the library's
 * C function table. ComponentLibrary::Load gets that table from the library's factory symbol and
 * checks its version, size and four entry points. ComponentObject holds a shared_ptr to its
 * library, so the table and the code behind it stay loaded while the object lives; it creates its
 * instance through the table and destroys it in its destructor. Get, Let, Call and Executar all go
 * through Invoke, which hands arguments over as produced by ToAbi, converts the reply with
 * FromAbi, and raises the component's number and text on a non-zero return.
 */
#include "platform/host/component.h"

#include <dlfcn.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "vb/error.h"

namespace host {
namespace {

// The value as it crosses the boundary. Texts point into v, which must outlive
// the call.
QueltValue ToAbi(const vb::Variant& v) {
  // Text is borrowed, not copied: out.text points at x's buffer, so the Variant must stay alive
  // and unchanged until the component returns. Every integral alternative, including Byte and
  // Integer, goes as QUELT_LONG widened to 64 bits.
  QueltValue out{};
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, vb::EmptyT>) {
          out.type = QUELT_EMPTY;
        } else if constexpr (std::is_same_v<T, vb::NullT>) {
          out.type = QUELT_NULL;
        } else if constexpr (std::is_same_v<T, bool>) {
          out.type = QUELT_BOOL;
          out.boolean = x ? 1 : 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.type = QUELT_TEXT;
          out.text = x.data();
          out.length = x.size();
        } else if constexpr (std::is_integral_v<T>) {
          out.type = QUELT_LONG;
          out.integer = static_cast<int64_t>(x);
        } else if constexpr (std::is_floating_point_v<T>) {
          out.type = QUELT_DOUBLE;
          out.number = static_cast<double>(x);
        } else {
          out.type = QUELT_DOUBLE;  // Currency and Date: their numeric value
          out.number = vb::CDbl(vb::Variant(x));
        }
      },
      v.Raw());
  return out;
}

// Whole numbers that fit in 32 bits come back as Long and wider ones as 64-bit, so 5 is Long and
// 5000000000 is not. Text is copied here, so the component's buffer only has to last until this
// returns. A null text pointer gives "". Any other type gives Empty.
vb::Variant FromAbi(const QueltValue& v) {
  switch (v.type) {
    case QUELT_NULL: return vb::Null;
    case QUELT_BOOL: return vb::Variant(v.boolean != 0);
    case QUELT_LONG:
      if (v.integer >= std::numeric_limits<int32_t>::min() &&
          v.integer <= std::numeric_limits<int32_t>::max())
        return vb::Variant(static_cast<int32_t>(v.integer));
      return vb::Variant(static_cast<int64_t>(v.integer));
    case QUELT_DOUBLE: return vb::Variant(v.number);
    case QUELT_TEXT: return vb::Variant(v.text ? std::string(v.text, v.length) : std::string());
    default: return vb::Variant();
  }
}

}  // namespace

std::shared_ptr<ComponentLibrary> ComponentLibrary::Load(const std::string& file) {
  std::shared_ptr<ComponentLibrary> lib(new ComponentLibrary());
  lib->file_ = file;
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
  // with dlerror's reason rather than at its first call. RTLD_LOCAL keeps its symbols out of later
  // lookups.
  lib->handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle_) {
    const char* e = dlerror();
    vb::Raise(48, std::string("Erro ao carregar a DLL: ") + (e ? e : file), "ComponentLibrary.Load");
  }
  auto factory = reinterpret_cast<QueltComponentFactory>(dlsym(lib->handle_, QUELT_COMPONENT_FACTORY));
  const QueltComponentApi* api = factory ? factory() : nullptr;
  // struct_size is compared with <, so a table larger than this program's struct is still
  // accepted.
  if (!api || api->abi_version != QUELT_COMPONENT_ABI_VERSION ||
      api->struct_size < sizeof(QueltComponentApi) || !api->create || !api->destroy ||
      !api->invoke || !api->error_text)
    vb::Raise(48, "Erro ao carregar a DLL: " + file + " não é um componente compatível",
              "ComponentLibrary.Load");
  lib->api_ = api;
  return lib;
}

ComponentLibrary::~ComponentLibrary() {
  // Also runs when Load raises after dlopen succeeded: the local shared_ptr is released and the
  // handle is closed.
  if (handle_) dlclose(handle_);
}

ComponentObject::ComponentObject(std::shared_ptr<ComponentLibrary> library,
                                 const std::string& className)
    : library_(std::move(library)) {
  object_ = library_->Api().create(className.c_str());
  if (!object_) vb::Raise(429, {}, className);
}

ComponentObject::~ComponentObject() {
  if (object_) library_->Api().destroy(object_);
}

vb::Variant ComponentObject::Invoke(std::string_view member, int kind, const QueltValue* args,
                                    int argc) {
  // The name is copied into member_ because a string_view need not be NUL-terminated and invoke
  // takes a C string.
  member_.assign(member);
  QueltValue result{};
  const QueltComponentApi& api = library_->Api();
  int32_t rc = api.invoke(object_, member_.c_str(), kind, args, argc, &result);
  if (rc != 0) {
    const char* text = api.error_text(object_);
    vb::Raise(rc, text ? text : std::string(), member_);
  }
  return FromAbi(result);
}

vb::Variant ComponentObject::Get(std::string_view member) {
  return Invoke(member, QUELT_PROPERTY_GET, nullptr, 0);
}

void ComponentObject::Let(std::string_view member, const vb::Variant& value) {
  // arg may point into value's text, which outlives the call because value is held by reference
  // until Let returns.
  QueltValue arg = ToAbi(value);
  Invoke(member, QUELT_PROPERTY_LET, &arg, 1);
}

vb::Variant ComponentObject::Call(std::string_view member, std::initializer_list<vb::Variant> args) {
  std::vector<QueltValue> abi;
  abi.reserve(args.size());
  // Each QueltValue may point into an initializer_list element, and those live until Call returns.
  for (const auto& a : args) abi.push_back(ToAbi(a));
  return Invoke(member, QUELT_METHOD, abi.data(), static_cast<int>(abi.size()));
}

vb::Variant ComponentObject::Executar(std::string_view command) {
  QueltValue arg{};
  arg.type = QUELT_TEXT;
  arg.text = command.data();
  arg.length = command.size();
  return Invoke("Executar", QUELT_METHOD, &arg, 1);
}

}  // namespace host
