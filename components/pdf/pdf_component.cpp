// The component's entry: the class "PdfPrinter" behind the host's interface.
//
// Members: Executar(command) -> reply; Inicializar(); Registrar(id, value);
// Deletar(id); the parameters LicNome ... DbDatabase (read and write) and
// DbSenha (write only, never kept).
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "pdf_printer.h"
#include "quelt_component_abi.h"

#ifndef QUELT_PDF_VERSION
// The fallback version is used only when the build does not define QUELT_PDF_VERSION.
#define QUELT_PDF_VERSION "0.0.0.0"
#endif

QUELT_FILE_VERSION(QUELT_PDF_VERSION);

namespace quelt_pdf {
namespace {

// One Object is created per Create call. The error field keeps the text of the last failure, which
// is what ErrorText returns. The replyText field owns the characters that a text reply points
// into.
struct Object {
  PdfPrinter printer;
  std::string error;
  std::string replyText;
};

// Failure is caught in Invoke, and its number becomes Invoke's return code.
[[noreturn]] void Fail(int number, std::string text) { throw Failure{number, std::move(text)}; }

bool Is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A value as text: what the parameters and the registry keep.
std::string AsText(const QueltValue& v) {
  char buf[64];
  switch (v.type) {
    // A null text pointer gives an empty string; otherwise exactly length bytes are taken, so
    // embedded zero bytes survive.
    case QUELT_TEXT: return v.text ? std::string(v.text, v.length) : std::string();
    case QUELT_BOOL: return v.boolean ? "Verdadeiro" : "Falso";
    // Numbers become plain decimal text: the integer 42 gives "42", and the double 0.1 gives "0.1"
    // through %.15g.
    case QUELT_LONG: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.integer)); return buf;
    case QUELT_DOUBLE: std::snprintf(buf, sizeof buf, "%.15g", v.number); return buf;
    default: return {};
  }
}

// A wrong argument count fails with 450 and names the member.
void Expect(int32_t argc, int32_t n, const char* member) {
  if (argc != n)
    Fail(450, std::string("Número de argumentos errado em ") + member);
}

void Answer(Object* o, const Reply& r, QueltValue* out) {
  switch (r.kind) {
    case Reply::kEmpty: out->type = QUELT_EMPTY; break;
    case Reply::kBool: out->type = QUELT_BOOL; out->boolean = r.boolean ? 1 : 0; break;
    case Reply::kLong: out->type = QUELT_LONG; out->integer = r.integer; break;
    case Reply::kDouble: out->type = QUELT_DOUBLE; out->number = r.number; break;
    // The text is copied into the Object so that the pointer handed back stays valid after Answer
    // returns, until the next text reply on the same object overwrites it.
    case Reply::kText:
      o->replyText = r.text;
      out->type = QUELT_TEXT;
      out->text = o->replyText.data();
      out->length = o->replyText.size();
      break;
  }
}

// Returns null both for any class name other than PdfPrinter (compared without regard to case) and
// when allocation fails.
void* Create(const char* className) {
  if (!className || !Is(className, "PdfPrinter")) return nullptr;
  return new (std::nothrow) Object();
}

void Destroy(void* object) { delete static_cast<Object*>(object); }

// Returns 0 on success. It returns 5 for null pointers, before the error text is touched, and
// otherwise the number of the failure, whose text ErrorText then returns.
int32_t Invoke(void* object, const char* member, int32_t kind, const QueltValue* args, int32_t argc,
               QueltValue* result) {
  auto* o = static_cast<Object*>(object);
  if (!o || !member || !result || (argc > 0 && !args)) return 5;
  *result = QueltValue{};
  try {
    if (kind == QUELT_METHOD && Is(member, "Executar")) {
      Expect(argc, 1, member);
      if (args[0].type != QUELT_TEXT) Fail(13, "Executar espera um comando em texto");
      Answer(o, o->printer.Executar(std::string_view(args[0].text ? args[0].text : "", args[0].length)),
             result);
      return 0;
    }
    if (kind == QUELT_METHOD && Is(member, "Inicializar")) {
      Expect(argc, 0, member);
      o->printer.Inicializar();
      return 0;
    }
    if (kind == QUELT_METHOD && Is(member, "Registrar")) {
      Expect(argc, 2, member);
      o->printer.Registrar(AsText(args[0]), AsText(args[1]));
      return 0;
    }
    if (kind == QUELT_METHOD && Is(member, "Deletar")) {
      Expect(argc, 1, member);
      o->printer.Deletar(AsText(args[0]));
      return 0;
    }
    // Any name is accepted here and passed to SetParameter, which rejects unknown ones with 438.
    if (kind == QUELT_PROPERTY_LET) {
      Expect(argc, 1, member);
      if (Is(member, "LicFilial") || Is(member, "DbTipo")) {
        // Whole numbers; a text holding one is taken too.
        double d = args[0].type == QUELT_LONG ? double(args[0].integer)
                   : args[0].type == QUELT_DOUBLE ? args[0].number
                   : args[0].type == QUELT_EMPTY ? 0
                   : std::strtod(AsText(args[0]).c_str(), nullptr);
        // The value is rounded to the nearest whole number and range-checked against 32-bit
        // signed: 3.6 is stored as "4", Empty as "0", and a text with no leading number gives 0
        // from strtod.
        if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
          Fail(6, std::string("Estouro em ") + member);
        o->printer.SetParameter(member, std::to_string(std::llround(d)));
      } else {
        o->printer.SetParameter(member, AsText(args[0]));
      }
      return 0;
    }
    // Every parameter reads back as text, including the whole-number ones.
    if (kind == QUELT_PROPERTY_GET) {
      Expect(argc, 0, member);
      Answer(o, Reply::Text(o->printer.GetParameter(member)), result);
      return 0;
    }
    // Reached for a method name not matched above, or for a member kind other than method, let or
    // get.
    Fail(438, std::string("O objeto não oferece suporte para esta propriedade ou método (") + member + ")");
  } catch (const Failure& f) {
    o->error = f.text;
    return f.number;
  } catch (const std::bad_alloc&) {
    o->error = "Memória insuficiente";
    return 7;
  } catch (const std::exception& e) {
    o->error = e.what();
    return 51;
  }
}

// The returned pointer lives in the Object and changes with the next failure; a null object gives
// an empty string.
const char* ErrorText(void* object) {
  auto* o = static_cast<Object*>(object);
  return o ? o->error.c_str() : "";
}

// The table handed to the host carries the ABI version and its own size, together with the four
// entry points.
const QueltComponentApi kApi = {QUELT_COMPONENT_ABI_VERSION, sizeof(QueltComponentApi), Create,
                                Destroy, Invoke, ErrorText};

}  // namespace
}  // namespace quelt_pdf

// This is the exported C symbol through which the host finds the table; the table is a static, so
// the same address is returned on every call.
extern "C" __attribute__((visibility("default"))) const QueltComponentApi* quelt_component_v1(void) {
  return &quelt_pdf::kApi;
}
