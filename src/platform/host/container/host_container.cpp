// The host component file ("Trelmax.dll" in the Windows folder): the class
// "HostContainer", a control that loads one class from a component library
// and exposes it.
//
// Its own members are Dlls (the path of the component file about to be
// loaded), LoadControl(class, file) and UnloadControl(); every other member is
// handed to the loaded object unchanged, so the program reaches the component's
// members through the container as it always has.
//
// This file is a library of its own, loaded by the program at run time; it uses
// only the C library and the component interface.
#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <string>

#include "platform/host/component_abi.h"

#ifndef QUELT_HOST_VERSION
#define QUELT_HOST_VERSION "0.0.0.0"
#endif

QUELT_FILE_VERSION(QUELT_HOST_VERSION);

namespace {

struct Container {
  std::string dlls;
  std::string error;
  std::string replyText;  // keeps the text of a Dlls read alive
  void* library = nullptr;
  const QueltComponentApi* api = nullptr;
  void* object = nullptr;

  void Unload() {
    if (object && api) api->destroy(object);
    object = nullptr;
    api = nullptr;
    // Components are linked so that they stay in memory once loaded (the
    // libraries they use do not survive being unloaded), so this only drops
    // our reference.
    if (library) dlclose(library);
    library = nullptr;
  }

  // Loads class_name from file; false, with error set, when it cannot.
  bool Load(const std::string& className, const std::string& file) {
    Unload();
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* e = dlerror();
      error = e ? e : "o componente não pôde ser carregado";
      return false;
    }
    auto factory = reinterpret_cast<QueltComponentFactory>(dlsym(library, QUELT_COMPONENT_FACTORY));
    const QueltComponentApi* table = factory ? factory() : nullptr;
    if (!table || table->abi_version != QUELT_COMPONENT_ABI_VERSION ||
        table->struct_size < sizeof(QueltComponentApi) || !table->create || !table->destroy ||
        !table->invoke || !table->error_text) {
      error = "o arquivo " + file + " não é um componente compatível";
      Unload();
      return false;
    }
    object = table->create(className.c_str());
    if (!object) {
      error = "o componente " + file + " não tem a classe " + className;
      Unload();
      return false;
    }
    api = table;
    return true;
  }
};

bool IsText(const QueltValue& v) { return v.type == QUELT_TEXT; }
std::string Text(const QueltValue& v) { return v.text ? std::string(v.text, v.length) : std::string(); }

int32_t Fail(Container* c, int32_t number, std::string text) {
  c->error = std::move(text);
  return number;
}

void* Create(const char* className) {
  if (!className || strcasecmp(className, "HostContainer") != 0) return nullptr;
  return new (std::nothrow) Container();
}

void Destroy(void* object) {
  auto* c = static_cast<Container*>(object);
  if (!c) return;
  c->Unload();
  delete c;
}

int32_t Invoke(void* object, const char* member, int32_t kind, const QueltValue* args, int32_t argc,
               QueltValue* result) {
  auto* c = static_cast<Container*>(object);
  if (!c || !member || !result) return 5;
  *result = QueltValue{};
  try {
    // The container's own members first; the command channel, called most,
    // is told apart by its first letter without a full comparison.
    char first = static_cast<char>(member[0] | 0x20);
    if (first == 'd' && strcasecmp(member, "Dlls") == 0) {
      if (kind == QUELT_PROPERTY_LET) {
        if (argc != 1 || !IsText(args[0])) return Fail(c, 13, "Dlls espera um texto");
        c->dlls = Text(args[0]);
        return 0;
      }
      if (kind == QUELT_PROPERTY_GET) {
        c->replyText = c->dlls;
        result->type = QUELT_TEXT;
        result->text = c->replyText.data();
        result->length = c->replyText.size();
        return 0;
      }
    } else if (first == 'l' && strcasecmp(member, "LoadControl") == 0 && kind == QUELT_METHOD) {
      if (argc != 2 || !IsText(args[0]) || !IsText(args[1]))
        return Fail(c, 5, "LoadControl espera a classe e o arquivo");
      result->type = QUELT_BOOL;
      result->boolean = c->Load(Text(args[0]), Text(args[1])) ? 1 : 0;
      return 0;
    } else if (first == 'u' && strcasecmp(member, "UnloadControl") == 0 && kind == QUELT_METHOD) {
      c->Unload();
      return 0;
    } else if (c->object) {
      int32_t rc = c->api->invoke(c->object, member, kind, args, argc, result);
      if (rc != 0) {
        const char* e = c->api->error_text(c->object);
        c->error = e ? e : "";
      }
      return rc;
    }
    return Fail(c, 438, std::string("O objeto não oferece suporte para esta propriedade ou método (") +
                            member + ")");
  } catch (...) {
    return Fail(c, 7, "Memória insuficiente");
  }
}

const char* ErrorText(void* object) {
  auto* c = static_cast<Container*>(object);
  return c ? c->error.c_str() : "";
}

const QueltComponentApi kApi = {QUELT_COMPONENT_ABI_VERSION, sizeof(QueltComponentApi), Create,
                                Destroy, Invoke, ErrorText};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QueltComponentApi* quelt_component_v1(void) {
  return &kApi;
}
