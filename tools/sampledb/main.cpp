// quelt-sampledb: makes the sample suite database (and optionally its PDO
// companion file) and lists the documents it holds.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "sampledb.h"

namespace {

// Printed whole to stdout on --help and to stderr after every argument error by BadArguments; the
// exit statuses it lists are the ones main returns.
constexpr const char* kUsage =
    "Usage: quelt-sampledb --out PATH [--items N] [--pdo PATH] [--seed S]\n"
    "\n"
    "Makes the sample suite database: a SQLite file in the engine's \".MDB\" format\n"
    "with every table the receipt reads, fictional Brazilian registers and the\n"
    "sample documents listed on success (README.md beside the source has them too).\n"
    "\n"
    "  --out PATH    the database file to make, e.g. dados/QUELT.MDB; an existing\n"
    "                file is replaced only once the new one is complete\n"
    "  --items N     items of the big document (LINK 6), 1 to 10000; default 20\n"
    "  --pdo PATH    also make the PDO companion file and keep the documents there\n"
    "                instead (the program looks for PDO.MDB beside QUELT.MDB)\n"
    "  --seed S      seed of the drawn documents (LINKs 4 and 6); default 1\n"
    "  --help        this text\n"
    "\n"
    "Exit status: 0 made, 1 failed (nothing replaced), 2 bad arguments.\n";

// Whole non-negative number of the whole text, or false.
bool ParseNumber(const std::string& text, unsigned long long& value) {
  // Nineteen digits at most keeps the value below 10^19, under the 2^64 limit of unsigned long
  // long, so stoull cannot throw; signs, spaces and empty text fail the digit check instead.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
  value = std::stoull(text);
  return true;
}

// Pads to `width` characters counting UTF-8 code points, not bytes.
std::string Pad(const std::string& text, std::size_t width) {
  std::size_t chars = 0;
  // A byte counts unless it is a UTF-8 continuation byte (10xxxxxx): "Ação" is 6 bytes but 4
  // characters, so a width of 10 adds 6 spaces; wider text comes back uncut.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return chars >= width ? text : text + std::string(width - chars, ' ');
}

// Returns 2, the bad-arguments exit status of the usage text.
int BadArguments(const std::string& message) {
  std::cerr << "quelt-sampledb: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sampledb::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and advances i past it, so the loop never reads a value
    // as an option; false when the option is last.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    unsigned long long number = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--out") {
      if (!value(options.out) || options.out.empty()) return BadArguments("--out needs a file path");
    } else if (arg == "--pdo") {
      if (!value(options.pdo) || options.pdo.empty()) return BadArguments("--pdo needs a file path");
    } else if (arg == "--items") {
      // The range is checked on the unsigned value before the cast, so a huge number cannot wrap
      // into a valid int.
      if (!value(text) || !ParseNumber(text, number) || number < 1 || number > sampledb::kMaxItems)
        return BadArguments("--items needs a number from 1 to " + std::to_string(sampledb::kMaxItems));
      options.items = static_cast<int>(number);
    } else if (arg == "--seed") {
      if (!value(text) || !ParseNumber(text, number)) return BadArguments("--seed needs a whole number");
      options.seed = number;
    } else {
      return BadArguments("unknown argument \"" + arg + "\"");
    }
  }
  // Checked after the loop because options come in any order; a repeated option keeps its last
  // value.
  if (options.out.empty()) return BadArguments("--out PATH is required");

  sampledb::BuildResult result;
  try {
    result = sampledb::Build(options);
  } catch (const std::invalid_argument& e) {
    return BadArguments(e.what());
  } catch (const std::exception& e) {
    std::cerr << "quelt-sampledb: " << e.what() << " (nothing was replaced)\n";
    return 1;
  }

  std::cout << "quelt-sampledb: made " << options.out;
  if (!options.pdo.empty()) std::cout << " and " << options.pdo;
  std::cout << "\nDocuments (in " << result.documentsFile << "):\n";
  std::cout << "LINK  Numero  " << Pad("Kind", 10) << " Items  Shows\n";
  for (const auto& d : result.documents) {
    char head[64];
    // LINK right-aligned in four columns and numero zero-filled to six digits, e.g. 42 prints as
    // 000042.
    std::snprintf(head, sizeof head, "%4ld  %06ld  ", d.link, d.numero);
    std::string items = std::to_string(d.liveItems);
    // Cancelled rows become a suffix: 5 live of 7 rows prints "5+2".
    if (d.liveItems != d.items) items += "+" + std::to_string(d.items - d.liveItems);
    std::cout << head << Pad(d.kind, 10) << " " << Pad(items, 6) << " " << d.shows << "\n";
  }
  std::cout << " " << static_cast<long>(sampledb::kMissingDocument)
            << "  (none)  a LINK without a document: \"O orçamento não foi encontrado!\"\n"
            << "Items: live rows, +cancelled rows.\n";
  return 0;
}
