// The sample suite database: a SQLite file in the ".MDB" format of the engine,
// holding every table the receipt printer reads, with fictional Brazilian data
// and a fixed set of documents that the demo, the tests and the benchmarks name
// by LINK (the table is in README.md beside this file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sampledb {

inline constexpr int kDefaultItems = 20;
inline constexpr int kMaxItems = 10000;
inline constexpr int kLongDocumentItems = 80;

// LINKs of the sample documents. Their contents do not depend on --seed or
// --items, except kLongDocument (its items are drawn with the seed) and
// kBigDocument (--items items drawn with the seed).
enum Link : long {
  kQuote = 1,                 // Orçamento, one salesperson, cash, no taxes
  kInterstateOrder = 2,       // Pedido to a contributor in MG: ICMS-ST, IPI, imported goods, freight, terms with interest
  kThreeSalespeople = 3,      // Pedido with three salespeople, groupings, category discount, colour and size
  kLongDocument = 4,          // Pedido of kLongDocumentItems items: several pages
  kPreSale = 5,               // Pré-venda to the final consumer: fractional quantity, retained share
  kBigDocument = 6,           // Pedido of --items items to MG (benchmarks)
  kAllItemsCancelled = 7,     // Orçamento whose items are all cancelled
  kTimberAndSerials = 8,      // Orçamento with timber pieces, colour / size, a serial number, a long description
  kSimplesInterstate = 9,     // Pedido to a Simples company in PR: codes 201/202/203, imported origins 3 and 8
  kMissingCustomer = 10,      // CLIENTE not in TABELA_CLI
  kMissingEmployee = 11,      // Funcionario not in TABELA_FUN
  kMissingPaymentTerms = 12,  // Formapgto not in TABELA_PGTO
  kNonContributor = 13,       // Pedido to RJ, IE "ISENTO": no ICMS-ST
  kFinalConsumerFreight = 14, // cash sale with freight; the salesperson is not in TABELA_FUN
  kMergedDocument = 15,       // Pedido merged from documents 1 and 5 (TABELA_JUNTAR_NOTAS)
  kZeroQuantity = 16,         // an item with quantity 0 and a value
  kBlankState = 17,           // customer whose UF is an empty text
  kApostropheCode = 18,       // interstate item whose product code holds an apostrophe
  kBadTimberSize = 19,        // timber item whose size text has no L and C
  kNullStatus = 20,           // StatusPDO Null: printed as Pré-venda
  kNullValues = 21,           // a Null quantity and a product with a Null ICMS base: one warning
  kTermsWithInterest = 22,    // terms with 2% interest on 100.00, nothing else: Acréscimo 2.00, Total 102.00
  kTermsWithFreight = 23,     // the same with freight 5.00: Frete, Subtotal 105.00, Total 107.00
  kMissingDocument = 999,     // no such document
};

struct Options {
  std::string out;          // the .MDB file to make (replaced atomically)
  std::string pdo;          // optional PDO companion file; empty = none
  int items = kDefaultItems;  // items of kBigDocument, 1..kMaxItems
  std::uint64_t seed = 1;   // draws of kLongDocument and kBigDocument
};

struct DocumentSummary {
  long link = 0;
  long numero = 0;
  std::string kind;         // Orçamento, Pedido, Pré-venda
  int items = 0;            // rows in TABELA_NOTA2
  int liveItems = 0;        // rows with SITUACAO = No
  std::string shows;        // what the document is there to show
};

struct BuildResult {
  std::vector<DocumentSummary> documents;
  std::string documentsFile;  // where TABELA_NOTA1/TABELA_NOTA2 rows went
};

// The schema of the suite database (schema.sql beside this file).
std::string_view SchemaSql();

// Makes the database (and the companion file when asked). Each file is built
// under a temporary name in its own folder and renamed over the target only
// when everything succeeded, so a failure leaves any previous file intact.
// Throws std::invalid_argument for bad options and std::runtime_error for
// failures of the file system or of SQLite.
BuildResult Build(const Options& options);

}  // namespace sampledb
