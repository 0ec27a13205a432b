// The sample data before it is written: registers and documents as plain
// structs, so that the documents can draw on the product catalogue and the
// summary can be reported without reading the file back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_util.h"

namespace sampledb {

// splitmix64: small, fast and the same on every platform and library, so that
// a seed gives the same file everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in [lo, hi].
  long Between(long lo, long hi) {
    return lo + static_cast<long>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // True about once in `n` draws.
  bool OneIn(long n) { return Between(1, n) == 1; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Between(0, static_cast<long>(from.size()) - 1))];
  }

 private:
  std::uint64_t state_;
};

struct Product {
  std::string codigo;
  std::string descricao;
  std::string unidade = "UN";
  std::string localizacao;
  double ipi = 0;                    // ALIQUOTA_IPI_SAIDA
  std::optional<double> valorIpi;    // VALOR_IPI
  int procedencia = 0;
  double mva = 0, mvaFe = 0;
  std::string cstNe = "00", cstFe = "00";
  double aliquotaNe = 18;
  std::optional<double> baseNe = 100.0;
  double baseFe = 100;
  double preco = 0;
  std::string ncm;
  bool colours = false;              // sold in colours
  std::vector<std::string> sizes;    // sold in these sizes
  std::string timberSize;            // NUMERO_SERIE of one piece, for timber sold by M3
  double pieceVolume = 0;            // M3 of that piece
};

// Everything the documents draw on.
struct Registers {
  std::vector<Product> products;
};

struct Item {
  std::string produto;
  double quantidade = 1;
  double preco = 0;                  // unit price before the row discount
  double desconto = 0;               // DESCONTO, an amount
  double rateio = 0;                 // RATEIO_RETENCAO
  std::optional<double> valor;       // VALOR when it is not quantity x price - discount
  bool quantidadeNula = false;       // QUANTIDADE Null (then give `valor`)
  bool cancelado = false;            // SITUACAO
  std::optional<long> cor;
  std::optional<std::string> tamanho;
  std::optional<std::string> serie;
  std::optional<long> funcionario;
  std::optional<long> categoria;

  double Valor() const;
};

struct Document {
  long link = 0;
  long numero = 0;
  std::optional<int> status;         // 1 Orçamento, 2 Pedido, other Pré-venda
  double dia = 0;                    // Jet day number
  long cliente = 0;
  long funcionario = 0;
  std::optional<long> formapgto;
  std::optional<double> frete;
  std::optional<std::string> dados;  // DADOSADICIONAIS
  bool flag = false;
  std::optional<long> transportadora;
  std::vector<Item> items;
  std::string shows;

  double Valor() const;              // sum of the live rows
  int LiveItems() const;
};

// Money rounded to cents, as the suite stores it.
double Cents(double value);

// Writes the registers, the tax tables, the settings and the code tables.
Registers WriteRegisters(Database& db);

// The sample documents; `items` is the size of the big document.
std::vector<Document> MakeDocuments(const Registers& registers, int items, std::uint64_t seed);

// Writes the documents into TABELA_NOTA1 and TABELA_NOTA2 of `db`.
void WriteDocuments(Database& db, const std::vector<Document>& documents);

// The rows of TABELA_JUNTAR_NOTAS (they stay in the suite database).
void WriteMergedDocuments(Database& db);

}  // namespace sampledb
