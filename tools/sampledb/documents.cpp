// The sample documents: fixed ones that show one behaviour each, and two drawn
// from the catalogue with the seed (the long document and the big one).

#include <cmath>
#include <map>
#include <stdexcept>

#include "brazil.h"
#include "model.h"
#include "sampledb.h"

namespace sampledb {

// Rounds to whole cents: 1.006 becomes 100.6 cents, which rounds to 101 and gives 1.01. Item and
// document values use it so stored amounts keep two decimals.
double Cents(double value) { return std::round(value * 100.0) / 100.0; }

// An explicit valor wins, which lets an item carry a value its quantity can't produce, such as a
// zero or Null quantity. Otherwise the row is rounded before the discount and again after: 12.5 at
// 4.00 is 50.00, and less 2.50 it gives 47.50.
double Item::Valor() const {
  if (valor) return *valor;
  return Cents(Cents(quantidade * preco) - desconto);
}

// Sums only the items not cancelled and rounds once at the end, so a document whose items are all
// cancelled is worth 0. This is the Valor written into the header row.
double Document::Valor() const {
  double sum = 0;
  for (const auto& item : items)
    if (!item.cancelado) sum += item.Valor();
  return Cents(sum);
}

// Counts the items not cancelled; cancelled ones stay in items and are still written.
int Document::LiveItems() const {
  int n = 0;
  for (const auto& item : items) n += item.cancelado ? 0 : 1;
  return n;
}

namespace {

// Employees (TABELA_FUN).
constexpr long kAna = 1, kBruno = 2, kCarla = 3, kDiego = 4, kElaine = 5;
// Groupings (TABELA_CATEG).
constexpr long kCozinha = 1, kBanheiro = 2, kSala = 3, kVaranda = 4;
// Colours (TABELA_COR).
constexpr long kBranco = 1, kAzul = 12, kAluminio = 14;

// Looks products up by code. It keeps pointers into r.products, so those Registers must outlive it
// and their product vector must not change meanwhile. When two products share a code, the later
// one is the one found.
class Catalogue {
 public:
  explicit Catalogue(const Registers& r) {
    for (const auto& p : r.products) byCode_[p.codigo] = &p;
    all_ = &r.products;
  }
  // Throws std::logic_error for a code not in the catalogue, so a misspelled code in a fixed
  // document stops generation before anything is written for it.
  const Product& operator[](const std::string& code) const {
    auto it = byCode_.find(code);
    if (it == byCode_.end()) throw std::logic_error("sample document names unknown product " + code);
    return *it->second;
  }
  const std::vector<Product>& all() const { return *all_; }

 private:
  std::map<std::string, const Product*> byCode_;
  const std::vector<Product>* all_ = nullptr;
};

// An item of `code` at its catalogue price.
Item Sold(const Catalogue& cat, const std::string& code, double quantity, std::optional<long> salesperson) {
  // The price is copied from the catalogue at the time of the call. Quantity and salesperson are
  // taken as given, and every other field keeps Item's default.
  Item item;
  item.produto = code;
  item.quantidade = quantity;
  item.preco = cat[code].preco;
  item.funcionario = salesperson;
  return item;
}

Document Header(long link, long numero, std::optional<int> status, double dia, long cliente, long funcionario,
                std::string shows) {
  // Sets the fields every sample document is given here. Payment terms, freight, carrier,
  // additional data and items are set afterwards by each caller that needs them.
  Document d;
  d.link = link;
  d.numero = numero;
  d.status = status;
  d.dia = dia;
  d.cliente = cliente;
  d.funcionario = funcionario;
  d.shows = std::move(shows);
  return d;
}

// Items drawn from the catalogue: whole quantities for pieces, fractions for
// goods sold by length, area or volume, now and then a discount, a colour, a
// size where the product has sizes, a grouping; the salesperson changes every
// few items.
std::vector<Item> DrawItems(const Catalogue& cat, Random& rnd, int count, const std::vector<long>& salespeople,
                            bool groupings) {
  // Groupings 5 and 6 have no named constant; they are drawn alongside the four named ones.
  static const std::vector<long> rooms = {kCozinha, kBanheiro, kSala, kVaranda, 5, 6};
  std::vector<const Product*> choices;
  // Products whose code holds an apostrophe are left out of the draw, so that case appears only in
  // the document built for it.
  for (const auto& p : cat.all())
    if (p.codigo.find('\'') == std::string::npos) choices.push_back(&p);

  std::vector<Item> items;
  items.reserve(static_cast<std::size_t>(count));
  // Each item draws from rnd in a fixed order: product, quantity, discount, colour, size,
  // grouping. Changing that order or any condition changes every later draw for the same seed.
  for (int i = 0; i < count; ++i) {
    const Product& p = *rnd.Pick(choices);
    Item item;
    item.produto = p.codigo;
    item.preco = p.preco;
    if (!p.timberSize.empty()) {
      // Whole pieces of one size, rounded as the suite keeps quantities.
      item.quantidade = std::round(static_cast<double>(rnd.Between(1, 40)) * p.pieceVolume * 10000) / 10000;
      item.serie = p.timberSize;
    } else if (p.unidade == "M" || p.unidade == "M2") {
      // Lengths and areas are drawn in tenths, Between(10, 400) divided by 10; other products come
      // in whole units.
      item.quantidade = static_cast<double>(rnd.Between(10, 400)) / 10.0;
    } else {
      item.quantidade = static_cast<double>(rnd.Between(1, 12));
    }
    // The discount is 5% of the rounded row value, itself rounded to cents: a row of 40.00 gets
    // 2.00.
    if (rnd.OneIn(8)) item.desconto = Cents(Cents(item.quantidade * item.preco) * 0.05);
    if (p.colours && rnd.OneIn(2)) item.cor = rnd.Between(1, 14);
    if (!p.sizes.empty()) item.tamanho = rnd.Pick(p.sizes);
    // The salesperson advances every seven items and cycles. With two salespeople, items 0-6 go to
    // the first, 7-13 to the second and 14-20 to the first again.
    item.funcionario = salespeople[static_cast<std::size_t>(i / 7) % salespeople.size()];
    // Without groupings no item gets a category. With them, the items for which rnd.OneIn(5) holds
    // are left without one.
    if (groupings && !rnd.OneIn(5)) item.categoria = rnd.Pick(rooms);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

// Builds the fixed documents in a fixed order, one block per document, and each block's shows text
// names what it exercises. Only documents 4 and 6 draw from rnd, and 4 draws first, so changing
// kLongDocumentItems also changes the items of document 6 for the same seed.
std::vector<Document> MakeDocuments(const Registers& registers, int bigItems, std::uint64_t seed) {
  Catalogue cat(registers);
  Random rnd(seed);
  std::vector<Document> docs;

  {  // 1
    Document d = Header(kQuote, 1523, 1, JetDay(2026, 12, 10, 9, 15, 42), 2, kAna,
                        "Orçamento to a natural person in SP: one salesperson (also the issuer), cash, no taxes");
    d.dados = "ORÇAMENTO VÁLIDO POR 10 DIAS.";
    d.items = {Sold(cat, "1001", 2, kAna), Sold(cat, "1021", 3, kAna), Sold(cat, "1015", 30, kAna),
               Sold(cat, "1013", 4, kAna)};
    docs.push_back(std::move(d));
  }
  {  // 2
    Document d = Header(kInterstateOrder, 417, 2, JetDay(2026, 12, 10, 14, 32, 5), 4, kDiego,
                        "Pedido to a contributor in MG: ICMS-ST (codes 10, 30, 70), IPI, imported origin 1, "
                        "terms with 3.5% interest, freight, carrier, additional data");
    d.formapgto = 3;
    d.frete = 85.00;
    d.transportadora = 1;
    d.dados = "ENTREGA AGENDADA PARA 15/12 NO PERÍODO DA MANHÃ.\r\n"
              "RECEBIMENTO NA DOCA 2 - PROCURAR SR. JOSÉ.";
    // The row discount of 9.00 is subtracted after the row is rounded, through Item::Valor.
    Item discounted = Sold(cat, "1005", 10, kBruno);
    discounted.desconto = 9.00;
    d.items = {Sold(cat, "1012", 4, kBruno),     // V 100.00: ST 13.20 (MVA 40, own 12%, internal 18%)
               Sold(cat, "1003", 1, kBruno),     // V 110.00, IPI 10%: 10.00
               Sold(cat, "1009", 2, kBruno),     // imported (origin 1): own rate 4%
               Sold(cat, "1006", 12.5, kBruno),  // code 70, base 80% in MG
               discounted};                      // code 30, row discount 9.00
    docs.push_back(std::move(d));
  }
  {  // 3
    Document d = Header(kThreeSalespeople, 418, 2, JetDay(2026, 12, 11, 10, 5, 0), 10, kElaine,
                        "Pedido with three salespeople (letters A-ANA, B-CARLA, C-BRUNO by their last item), "
                        "groupings, 5% category discount, colour and size, terms with 2% interest, internal ICMS-ST");
    d.formapgto = 5;
    // Builds an item at catalogue price and sets its grouping; passing {} leaves the grouping
    // unset.
    auto in = [&](const char* code, double q, long who, std::optional<long> room) {
      Item item = Sold(cat, code, q, who);
      item.categoria = room;
      return item;
    };
    Item handles = in("1013", 6, kBruno, kCozinha);
    handles.cor = kAluminio;
    handles.tamanho = "160MM";
    Item paint = in("1002", 2, kCarla, kSala);
    paint.cor = kBranco;
    paint.tamanho = "18L";
    d.items = {in("1004", 1, kBruno, kCozinha), in("1003", 1, kBruno, kCozinha), handles,
               in("1018", 1, kAna, kBanheiro),  in("1020", 1, kAna, kBanheiro),  in("1008", 1, kAna, kBanheiro),
               paint,                           in("1021", 2, kCarla, {}),       in("1001", 1, kBruno, kVaranda)};
    docs.push_back(std::move(d));
  }
  {  // 4
    Document d = Header(kLongDocument, 419, 2, JetDay(2026, 12, 11, 15, 40, 12), 3, kAna,
                        "Pedido of 80 items to a builder in SP (3% category discount): overflows onto further pages");
    d.formapgto = 2;
    // One salesperson and no groupings, so every drawn item is sold by kAna and has no category.
    d.items = DrawItems(cat, rnd, kLongDocumentItems, {kAna}, false);
    docs.push_back(std::move(d));
  }
  {  // 5
    Document d = Header(kPreSale, 88, 3, JetDay(2026, 12, 12, 16, 47, 30), 1, kDiego,
                        "Pré-venda to CONSUMIDOR FINAL (no customer block): quantity 2.5, AZUL / G, a retained "
                        "share of 5.00; served by CARLA, issued by DIEGO");
    Item gloves = Sold(cat, "1011", 3, kCarla);
    gloves.cor = kAzul;
    gloves.tamanho = "G";
    Item varnish = Sold(cat, "1016", 1, kCarla);
    // rateio is written as RATEIO_RETENCAO and does not enter the item's Valor.
    varnish.rateio = 5.00;
    d.items = {Sold(cat, "1006", 2.5, kCarla), gloves, varnish};
    docs.push_back(std::move(d));
  }
  {  // 6
    Document d = Header(kBigDocument, 500, 2, JetDay(2026, 12, 12, 11, 20, 0), 4, kDiego,
                        "Pedido of --items items (default 20) to a contributor in MG, two salespeople, groupings, "
                        "freight, terms with 6.9% interest: for benchmarks");
    d.formapgto = 4;
    d.frete = 350.00;
    d.transportadora = 2;
    d.dados = "PEDIDO GERADO PARA MEDIÇÃO DE DESEMPENHO.";
    // bigItems sets the count; the items alternate between kAna and kBruno every seven items and
    // carry groupings.
    d.items = DrawItems(cat, rnd, bigItems, {kAna, kBruno}, true);
    docs.push_back(std::move(d));
  }
  {  // 7
    Document d = Header(kAllItemsCancelled, 1524, 1, JetDay(2026, 12, 12, 8, 2, 10), 2, kAna,
                        "Orçamento whose items are all cancelled: \"Os produtos do orçamento não foram encontrados!\"");
    d.items = {Sold(cat, "1001", 1, kAna), Sold(cat, "1020", 1, kAna), Sold(cat, "1021", 2, kAna)};
    // With every item cancelled, Document::Valor is 0, yet all three rows are still written with
    // SITUACAO 1.
    for (auto& item : d.items) item.cancelado = true;
    docs.push_back(std::move(d));
  }
  {  // 8
    Document d = Header(kTimberAndSerials, 1525, 1, JetDay(2026, 12, 12, 10, 30, 0), 3, kBruno,
                        "Orçamento with timber sold by M3 (pieces ( 20 ) and ( 60 )), AZUL / G, a serial number, "
                        "a description wider than its column, a cancelled item");
    Item pine = Sold(cat, "1007", 0.45, kBruno);
    // The serie copies the catalogue's timber size, the same form DrawItems gives timber items.
    pine.serie = cat["1007"].timberSize;
    Item gloves = Sold(cat, "1011", 2, kBruno);
    gloves.cor = kAzul;
    gloves.tamanho = "G";
    Item drill = Sold(cat, "1009", 1, kBruno);
    drill.serie = "SN 4471-2209";
    Item eucalyptus = Sold(cat, "1023", 0.81, kBruno);
    eucalyptus.serie = cat["1023"].timberSize;
    Item gone = Sold(cat, "1021", 1, kBruno);
    // The cancelled item stays last in the list, so it still takes ITEM number 6 when written.
    gone.cancelado = true;
    d.items = {pine, gloves, drill, Sold(cat, "1014", 1, kBruno), eucalyptus, gone};
    docs.push_back(std::move(d));
  }
  {  // 9
    Document d = Header(kSimplesInterstate, 420, 2, JetDay(2026, 12, 12, 13, 0, 45), 5, kDiego,
                        "Pedido to a Simples company in PR: codes 201, 202, 203 from the regime-1 rules, "
                        "imported origins 3 and 8 (own rate 4%), a product without a rule for PR");
    d.formapgto = 2;
    d.items = {Sold(cat, "1017", 2, kBruno), Sold(cat, "1018", 1, kBruno), Sold(cat, "1019", 5, kBruno),
               Sold(cat, "1022", 1, kBruno), Sold(cat, "1010", 4, kBruno), Sold(cat, "1016", 2, kBruno)};
    docs.push_back(std::move(d));
  }
  {  // 10
    // Customer 9999 goes into CLIENTE as given; nothing here checks it against the customers.
    Document d = Header(kMissingCustomer, 1526, 1, JetDay(2026, 12, 12, 9, 0, 0), 9999, kAna,
                        "customer 9999 does not exist: \"O cliente do orçamento não foi encontrado!\"");
    d.items = {Sold(cat, "1001", 1, kAna)};
    docs.push_back(std::move(d));
  }
  {  // 11
    // Issuer 99 is written unchecked, like the customer above.
    Document d = Header(kMissingEmployee, 1527, 1, JetDay(2026, 12, 12, 9, 5, 0), 2, 99,
                        "issuer 99 does not exist: \"O funcionário do orçamento não foi encontrado!\"");
    d.items = {Sold(cat, "1001", 1, kAna)};
    docs.push_back(std::move(d));
  }
  {  // 12
    Document d = Header(kMissingPaymentTerms, 421, 2, JetDay(2026, 12, 12, 9, 10, 0), 2, kAna,
                        "payment terms 99 do not exist: the print is cancelled");
    // formapgto 99 is written as given; nothing here compares it with the payment terms.
    d.formapgto = 99;
    d.items = {Sold(cat, "1001", 1, kAna)};
    docs.push_back(std::move(d));
  }
  {  // 13
    Document d = Header(kNonContributor, 422, 2, JetDay(2026, 12, 12, 14, 15, 0), 6, kBruno,
                        "Pedido to RJ, IE \"ISENTO\": treated as internal, no ICMS-ST although the products carry it");
    d.formapgto = 6;
    d.items = {Sold(cat, "1002", 3, kBruno), Sold(cat, "1004", 2, kBruno), Sold(cat, "1012", 10, kBruno)};
    docs.push_back(std::move(d));
  }
  {  // 14
    Document d = Header(kFinalConsumerFreight, 423, 2, JetDay(2026, 12, 12, 17, 55, 0), 1, kDiego,
                        "cash sale with freight 10.00 (detailed when freight is shown); the salesperson is not an "
                        "employee, so nobody is listed after \"Atendido por\"");
    d.frete = 10.00;
    // Salesperson 0 is passed as a present value, unlike an empty optional.
    d.items = {Sold(cat, "1001", 1, 0)};
    docs.push_back(std::move(d));
  }
  {  // 15
    Document d = Header(kMergedDocument, 424, 2, JetDay(2026, 12, 13, 9, 0, 0), 2, kAna,
                        "Pedido merged from documents 1 and 5 (TABELA_JUNTAR_NOTAS)");
    // The items repeat those of documents 1 and 5, with the 1006 row also sold by kCarla. The link
    // rows themselves come from WriteMergedDocuments.
    d.items = {Sold(cat, "1001", 2, kAna), Sold(cat, "1021", 3, kAna), Sold(cat, "1006", 2.5, kCarla)};
    docs.push_back(std::move(d));
  }
  {  // 16
    Document d = Header(kZeroQuantity, 1528, 1, JetDay(2026, 12, 13, 9, 30, 0), 2, kAna,
                        "an item of quantity 0 worth 50.00: the unit price divides by zero, the print is cancelled");
    Item odd = Sold(cat, "1021", 0, kAna);
    // With quantity 0, the explicit valor of 50.00 becomes the row value, since Item::Valor
    // returns it before any multiplication.
    odd.valor = 50.00;
    d.items = {Sold(cat, "1001", 1, kAna), odd};
    docs.push_back(std::move(d));
  }
  {  // 17
    Document d = Header(kBlankState, 425, 2, JetDay(2026, 12, 13, 10, 0, 0), 8, kBruno,
                        "customer whose UF is an empty text and who has no city: rates from the product, codes from "
                        "the interstate columns");
    d.items = {Sold(cat, "1012", 4, kBruno), Sold(cat, "1001", 1, kBruno)};
    docs.push_back(std::move(d));
  }
  {  // 18
    Document d = Header(kApostropheCode, 426, 2, JetDay(2026, 12, 13, 10, 30, 0), 4, kBruno,
                        "interstate item whose product code AD'175 holds an apostrophe");
    d.items = {Sold(cat, "AD'175", 3, kBruno)};
    docs.push_back(std::move(d));
  }
  {  // 19
    Document d = Header(kBadTimberSize, 1529, 1, JetDay(2026, 12, 13, 11, 0, 0), 3, kBruno,
                        "timber item whose size E0,025X0,30X3,00 has no L and C: the print is cancelled");
    Item pine = Sold(cat, "1007", 0.45, kBruno);
    // The serie replaces the catalogue size with one of a different form.
    pine.serie = "E0,025X0,30X3,00";
    d.items = {pine};
    docs.push_back(std::move(d));
  }
  {  // 20
    // status is left empty here; every other document passes a number.
    Document d = Header(kNullStatus, 89, std::nullopt, JetDay(2026, 12, 13, 11, 30, 0), 2, kCarla,
                        "StatusPDO Null: titled Pré-venda");
    d.items = {Sold(cat, "1021", 1, kCarla)};
    docs.push_back(std::move(d));
  }
  {  // 21
    Document d = Header(kNullValues, 1530, 1, JetDay(2026, 12, 13, 12, 0, 0), 3, kBruno,
                        "a Null quantity and a product whose Base_ICM_Saida_NE is Null (internal ICMS-ST): "
                        "\"A impressão poderá conter falhas.\" once");
    Item unknown = Sold(cat, "1021", 1, kBruno);
    // quantidadeNula makes WriteDocuments bind an empty Value for QUANTIDADE, while valor 24.90
    // still gives the row its value.
    unknown.quantidadeNula = true;
    unknown.valor = 24.90;
    d.items = {Sold(cat, "1024", 2, kBruno), unknown, Sold(cat, "1001", 1, kBruno)};
    docs.push_back(std::move(d));
  }
  {  // 22
    Document d = Header(kTermsWithInterest, 427, 2, JetDay(2026, 12, 13, 14, 0, 0), 2, kAna,
                        "terms with 2% interest on 100.00, no freight, no taxes: Acréscimo 2.00, Total 102.00, "
                        "no Subtotal");
    d.formapgto = 5;
    d.items = {Sold(cat, "1012", 4, kAna)};
    docs.push_back(std::move(d));
  }
  {  // 23
    Document d = Header(kTermsWithFreight, 428, 2, JetDay(2026, 12, 13, 14, 30, 0), 2, kAna,
                        "the same with freight 5.00: Frete 5.00, Subtotal 105.00, Acréscimo 2.00, Total 107.00");
    d.formapgto = 5;
    d.frete = 5.00;
    d.items = {Sold(cat, "1012", 4, kAna)};
    docs.push_back(std::move(d));
  }
  return docs;
}

// Prepares both inserts once and reuses them for every row, so the argument order must match the
// column lists. Each document writes its header, with Valor computed from its live items, and then
// every item, cancelled ones included, numbered from 1 in list order.
void WriteDocuments(Database& db, const std::vector<Document>& documents) {
  auto header = db.Prepare(
      "INSERT INTO TABELA_NOTA1 (LINK, Numero, Dia, StatusPDO, CLIENTE, Funcionario, Formapgto, Valor, FRETE, "
      "DADOSADICIONAIS, Flag, TRANSPORTADORA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  auto item = db.Prepare(
      "INSERT INTO TABELA_NOTA2 (LINK, ITEM, SITUACAO, QUANTIDADE, VALOR, DESCONTO, RATEIO_RETENCAO, CODIGO, COR, "
      "TAMANHO, NUMERO_SERIE, FUNCIONARIO, CATEGORIA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  for (const auto& d : documents) {
    header.Run(d.link, d.numero, d.dia, d.status, d.cliente, d.funcionario, d.formapgto, d.Valor(), d.frete, d.dados,
               d.flag ? 1 : 0, d.transportadora);
    int n = 0;
    for (const auto& i : d.items)
      item.Run(d.link, ++n, i.cancelado ? 1 : 0, i.quantidadeNula ? Value() : Value(i.quantidade), i.Valor(),
               i.desconto, i.rateio, i.produto, i.cor, i.tamanho, i.serie, i.funcionario, i.categoria);
  }
}

void WriteMergedDocuments(Database& db) {
  // Ties kMergedDocument to kQuote and kPreSale, one row each, using the same constants
  // MakeDocuments uses as those documents' LINK.
  auto merged = db.Prepare("INSERT INTO TABELA_JUNTAR_NOTAS (LINK, LINK_ORIGEM) VALUES (?1, ?2)");
  merged.Run(static_cast<long>(kMergedDocument), static_cast<long>(kQuote));
  merged.Run(static_cast<long>(kMergedDocument), static_cast<long>(kPreSale));
}

}  // namespace sampledb
