// Component libraries and their objects, as the program sees them: a library
// file loaded with dlopen, and objects of its classes reached by late binding
// (a member name and values), through the C interface of component_abi.h.
//
// Every failure is a vb::Error: 48 when a library cannot be loaded or is not a
// component of this interface, 429 when it has no such class, and for a member
// call the number and text the component answered (438 when it has no such
// member).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/component_abi.h"
#include "vb/variant.h"

namespace host {

// One loaded component library. Shared by the objects made from it, so it stays
// loaded while any of them lives.
class ComponentLibrary {
 public:
  // Loads the file and checks its interface. Raises 48 with the loader's reason.
  static std::shared_ptr<ComponentLibrary> Load(const std::string& file);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  const QueltComponentApi& Api() const { return *api_; }
  const std::string& File() const { return file_; }

 private:
  ComponentLibrary() = default;
  void* handle_ = nullptr;
  const QueltComponentApi* api_ = nullptr;
  std::string file_;
};

// An object of a component class. Destroyed with the wrapper.
class ComponentObject {
 public:
  // Creates an object of className from the library. Raises 429 when the
  // library has no such class.
  ComponentObject(std::shared_ptr<ComponentLibrary> library, const std::string& className);
  ~ComponentObject();
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

  // Property read, property write and method call by name. Values cross as
  // Empty, Null, Boolean, whole numbers (Long, or 64-bit beyond it), Double and
  // text; Integer, Byte, Single and Currency go as the nearest of those, a Date
  // as its serial number. Raise what the component answers.
  vb::Variant Get(std::string_view member);
  void Let(std::string_view member, const vb::Variant& value);
  vb::Variant Call(std::string_view member, std::initializer_list<vb::Variant> args = {});

  // Executar(command): the command channel of the PDF component, one text in,
  // one value back. The same as Call("Executar", {command}) without copying
  // the command.
  vb::Variant Executar(std::string_view command);

 private:
  vb::Variant Invoke(std::string_view member, int kind, const QueltValue* args, int argc);

  std::shared_ptr<ComponentLibrary> library_;
  void* object_ = nullptr;
  std::string member_;  // the member name, NUL-terminated for the call
};

}  // namespace host
