// A system library the program opens only when one of its functions is first
// needed. The program starts once per receipt: libraries that only a rarely
// used path asks for (downloads, the clipboard, the print scheduler, password
// hashes) cost loader time on every start when linked, so those paths open them
// here instead and resolve the few functions they call.
//
// The usual form is a table of the functions used, filled once:
//
//   #define FUNCOES(F) F(curl_easy_init) F(curl_easy_cleanup)
//   struct Curl { FUNCOES(QUELT_ON_DEMAND_MEMBER) };
//   const Curl& Api() {
//     static sys::OnDemandLibrary lib("libcurl.so.4", "downloads");
//     static const Curl api = [] {
//       Curl a;
//   #define RESOLVER(fn) a.fn = lib.Function<decltype(a.fn)>(#fn);
//       FUNCOES(RESOLVER)
//   #undef RESOLVER
//       return a;
//     }();
//     return api;
//   }
//
// A missing library or function is vb::Error 48 or 453, naming the library and
// what needed it; the table is then left unfilled and the next call tries again.
#pragma once

#include <mutex>
#include <string>

namespace sys {

class OnDemandLibrary {
 public:
  // soname: the file name the loader looks for ("libX11.so.6"); purpose: what
  // the program needs it for, for the error message.
  OnDemandLibrary(std::string soname, std::string purpose);
  ~OnDemandLibrary();
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The address of the function `name`, opening the library first if needed.
  // Raises vb::Error 48 when the library cannot be opened, 453 when it has no
  // such function.
  void* Symbol(const char* name);

  template <class F>
  F Function(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }

  // True once the library is open in this process.
  bool IsOpen() const;

 private:
  void Open();

  std::string soname_;
  std::string purpose_;
  mutable std::mutex mutex_;
  void* handle_ = nullptr;
};

}  // namespace sys

// A member of a function table, typed as the library's own declaration.
#define QUELT_ON_DEMAND_MEMBER(fn) decltype(&::fn) fn = nullptr;
