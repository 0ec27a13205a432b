/* The component interface of the program's component host, as published for
 * component makers. This component keeps its own copy: it is built apart from
 * the program and shares no headers with it. */
/* The binary interface between the component host and the component libraries
 * it loads (the host container itself, the PDF component, later the barcode
 * component). Plain C, so that a component can be built by anyone, with any
 * compiler, without our headers: a component ships its own copy of these
 * declarations, and the host checks abi_version and struct_size when it loads
 * one, so a mismatch is refused instead of crashing.
 *
 * A component library exports one function:
 *
 *     const QueltComponentApi* quelt_component_v1(void);
 *
 * The table it returns lives as long as the library. Classes are created by
 * name; each object is reached by late binding: a member name, a call kind
 * (method, property read, property write) and values. That is how the program
 * has always talked to its external components, and it lets an older component
 * answer "no such member" (438) instead of being unusable.
 *
 * The version of a component file is a note in the file (QUELT_FILE_VERSION
 * below), read from the file without loading it.
 */
#ifndef QUELT_COMPONENT_ABI_H
#define QUELT_COMPONENT_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUELT_COMPONENT_ABI_VERSION 1u
#define QUELT_COMPONENT_FACTORY "quelt_component_v1"

/* Value types. */
enum {
  QUELT_EMPTY = 0,
  QUELT_NULL = 1,
  QUELT_BOOL = 2,   /* boolean: 0 or 1 */
  QUELT_LONG = 3,   /* integer */
  QUELT_DOUBLE = 4, /* number */
  QUELT_TEXT = 5    /* text, length: UTF-8, not necessarily NUL-terminated */
};

typedef struct QueltValue {
  int32_t type;
  int32_t boolean;
  int64_t integer;
  double number;
  const char* text;
  size_t length;
} QueltValue;

/* Call kinds (the numbers of the platform's late binding). */
enum {
  QUELT_METHOD = 1,
  QUELT_PROPERTY_GET = 2,
  QUELT_PROPERTY_LET = 4
};

/* Result of invoke: 0 on success, else a run-time error number (438: the
 * object has no such member; 5: bad argument; 53: file not found ...), with
 * its description from error_text. */
typedef struct QueltComponentApi {
  uint32_t abi_version; /* QUELT_COMPONENT_ABI_VERSION */
  uint32_t struct_size; /* sizeof(QueltComponentApi) as the component knows it */

  /* Creates an object of the named class; NULL when the library has no such
   * class. The caller destroys it with destroy. */
  void* (*create)(const char* class_name);
  void (*destroy)(void* object);

  /* Calls member (compared without regard to case) with argc arguments.
   * *result is set on success (QUELT_EMPTY for procedures). A text in
   * *result, and the text of error_text, stay valid until the next call on
   * the same object. Argument texts are only read during the call. */
  int32_t (*invoke)(void* object, const char* member, int32_t kind, const QueltValue* args,
                    int32_t argc, QueltValue* result);

  /* Description of the last failing invoke on object. */
  const char* (*error_text)(void* object);
} QueltComponentApi;

typedef const QueltComponentApi* (*QueltComponentFactory)(void);

/* The version stamp of a component file: an ELF note of owner "Quelt" and type
 * 1 whose content is the product version text ("10.1.1.0"), NUL-padded to 32
 * bytes. Put QUELT_FILE_VERSION("10.1.1.0") in one source file of the
 * library. */
#define QUELT_VERSION_NOTE_OWNER "Quelt"
#define QUELT_VERSION_NOTE_TYPE 1u
#define QUELT_VERSION_NOTE_TEXT_SIZE 32

typedef struct QueltVersionNote {
  uint32_t namesz; /* 6: "Quelt" and its NUL */
  uint32_t descsz; /* QUELT_VERSION_NOTE_TEXT_SIZE */
  uint32_t type;   /* QUELT_VERSION_NOTE_TYPE */
  char name[8];    /* "Quelt", padded to 4 bytes */
  char text[QUELT_VERSION_NOTE_TEXT_SIZE];
} QueltVersionNote;

#define QUELT_FILE_VERSION(version)                                                      \
  __attribute__((section(".note.quelt.version"), used, aligned(4))) static const          \
      QueltVersionNote quelt_file_version_note = {6, QUELT_VERSION_NOTE_TEXT_SIZE,        \
                                                  QUELT_VERSION_NOTE_TYPE, "Quelt", version}

#ifdef __cplusplus
}
#endif

#endif /* QUELT_COMPONENT_ABI_H */
