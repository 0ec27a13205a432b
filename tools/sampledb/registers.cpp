// Registers of the sample suite database: a home-improvement and paint shop in
// Campinas (SP) with its customers, employees, payment terms, carriers,
// products, tax tables, settings and code tables. Every name, number and
// address is made up; CPF, CNPJ and the São Paulo IE carry correct check digits.
//
// Divisions: fixed registers (the ones the documents and the tests name),
// generated catalogue and customers (fixed seed: the same in every file),
// tax tables, settings, code tables.

#include <array>
#include <cmath>
#include <cstdio>

#include "brazil.h"
#include "model.h"

namespace sampledb {

namespace {

// Registers do not change with --seed: tests may name any of them.
constexpr std::uint64_t kRegisterSeed = 20261213;

// ---------------------------------------------------------------------------
// Customers

struct Customer {
  // Fixed customers use codes 1 to 10 and generated ones 100 to 139, so the two sets never
  // collide.
  long codigo = 0;
  std::string nome;
  // An empty optional marks a field the registration lacks; customer 8 instead holds an empty UF
  // text, which is a different case from an absent one.
  std::optional<std::string> logradouro, numero, complemento, bairro, cidade, uf, cep, telefone;
  std::optional<std::string> cnpj, cic, ie;
  std::optional<int> regime;  // 1 Simples, 3 normal
  // Written as 1 or 0; natural persons carry cic, companies carry cnpj, regime and ie.
  bool pessoaFisica = false;
  // One of kVarejo, kAtacado or kConstrutora, the TABELA_CATEG rows whose CatDesconto holds the
  // discount.
  std::optional<long> categoria;
};

// Customer categories (TABELA_CATEG rows 10..12) with their discount.
constexpr long kVarejo = 10, kAtacado = 11, kConstrutora = 12;

// The brace lists fill the members by position, in declaration order from codigo to categoria, so
// reordering or inserting a Customer member shifts every value here with no compile error while
// the types still match.
std::vector<Customer> FixedCustomers() {
  std::vector<Customer> c;
  // 1: the generic buyer at the counter; the receipt leaves its block out.
  c.push_back({1, "CONSUMIDOR FINAL", {}, {}, {}, {}, "CAMPINAS", "SP", {}, {}, {}, {}, {}, {}, true, kVarejo});
  // 2: a natural person in the company's state (CPF, no IE).
  c.push_back({2, "MARIANA CONCEIÇÃO DE ALMEIDA", "RUA DAS FLORES", "120", "APTO 3", "CAMBUÍ", "CAMPINAS",
               "SP", "13025080", "(19) 98765-4321", {}, Cpf(372514689), {}, {}, true, kVarejo});
  // 3: a contributor company in the same state, normal regime, builder's discount.
  c.push_back({3, "CONSTRUTORA PEDRA FIRME LTDA", "AVENIDA JOHN BOYD DUNLOP", "3900", "GALPÃO 2", "JARDIM IPAUSSURAMA",
               "CAMPINAS", "SP", "13060905", "(19) 3229-8800", Cnpj(27415836), {}, InscricaoEstadualSP(1244875301),
               3, false, kConstrutora});
  // 4: an interstate contributor in MG, normal regime, no discount.
  c.push_back({4, "DEPÓSITO MINEIRO DE MATERIAIS LTDA", "AVENIDA DO CONTORNO", "6594", {}, "SAVASSI",
               "BELO HORIZONTE", "MG", "30110044", "(31) 3281-4400", Cnpj(18254796), {}, "0623079040081", 3, false,
               kVarejo});
  // 5: an interstate company of the Simples Nacional in PR.
  c.push_back({5, "ACABAMENTOS CURITIBA ME", "RUA XV DE NOVEMBRO", "1299", "LOJA 4", "CENTRO", "CURITIBA", "PR",
               "80060000", "(41) 3222-1717", Cnpj(30952417), {}, "9075312420", 1, false, kVarejo});
  // 6: an interstate company that is not an ICMS contributor.
  c.push_back({6, "HOTEL MAR AZUL LTDA", "AVENIDA QUINTINO BOCAIÚVA", "325", {}, "SÃO FRANCISCO", "NITERÓI", "RJ",
               "24360022", "(21) 2611-9090", Cnpj(40671259), {}, "ISENTO", 3, false, kVarejo});
  // 7: an interstate natural person; the number carries a "/" for the address rule.
  c.push_back({7, "ROBERTO NASCIMENTO DOS SANTOS", "RUA DO TIJOLO", "12/B", "FUNDOS", "PELOURINHO", "SALVADOR", "BA",
               "40026280", "(71) 99123-4567", {}, Cpf(819273645), {}, {}, true, kVarejo});
  // 8: an incomplete registration: UF is an empty text (not Null), no city.
  c.push_back({8, "COMERCIAL BOA VISTA LTDA", "RUA SETE DE SETEMBRO", "45", {}, "CENTRO", {}, "", {},
               "(19) 3871-2020", Cnpj(11482935), {}, InscricaoEstadualSP(1566092218), 3, false, kVarejo});
  // 9: UF Null: taken as the company's state.
  c.push_back({9, "PADARIA PÃO DOURADO LTDA", "RUA BARÃO DE JAGUARA", "1022", {}, "CENTRO", "CAMPINAS", {},
               "13015002", "(19) 3232-1133", Cnpj(22390417), {}, InscricaoEstadualSP(1244337109), 1, false, kVarejo});
  // 10: a wholesale customer in the company's state (category discount 5%).
  c.push_back({10, "ATACADÃO DO LAR COMÉRCIO LTDA", "RODOVIA PRESIDENTE DUTRA", "KM 225", {}, "BONSUCESSO",
               "GUARULHOS", "SP", "07178580", "(11) 2404-5500", Cnpj(35801624), {}, InscricaoEstadualSP(3363215804),
               3, false, kAtacado});
  return c;
}

// A drawn city gives the customer its UF, city name, CEP prefix and phone area code together, so
// they always agree.
struct City {
  const char* uf;
  const char* nome;
  // GeneratedCustomers appends three drawn digits, so 13010 becomes an eight-digit CEP such as
  // 13010 followed by three more.
  const char* cep;  // first five digits
  const char* ddd;
};

// Built once on the first call; Pick returns references into it, and they stay valid for the whole
// run.
const std::vector<City>& Cities() {
  static const std::vector<City> cities = {
      {"SP", "CAMPINAS", "13010", "19"},       {"SP", "SÃO PAULO", "01310", "11"},
      {"SP", "SOROCABA", "18035", "15"},       {"SP", "RIBEIRÃO PRETO", "14015", "16"},
      {"SP", "SANTOS", "11010", "13"},         {"SP", "JUNDIAÍ", "13201", "11"},
      {"SP", "PIRACICABA", "13400", "19"},     {"MG", "BELO HORIZONTE", "30140", "31"},
      {"MG", "UBERLÂNDIA", "38400", "34"},     {"RJ", "RIO DE JANEIRO", "20040", "21"},
      {"PR", "LONDRINA", "86010", "43"},       {"SC", "JOINVILLE", "89201", "47"},
      {"RS", "PORTO ALEGRE", "90010", "51"},   {"GO", "GOIÂNIA", "74015", "62"},
      {"PE", "RECIFE", "50010", "81"},         {"ES", "VITÓRIA", "29010", "27"},
      {"DF", "BRASÍLIA", "70040", "61"},
  };
  return cities;
}

// Length of the state registration number of each state (digits only).
int IeLength(const std::string& uf) {
  // Used only for generated non-SP companies, since SP ones get InscricaoEstadualSP: a company
  // drawn in PR gets 10 digits, one in GO, which is not listed, gets 9.
  if (uf == "MG" || uf == "DF") return 13;
  if (uf == "RJ") return 8;
  if (uf == "PR" || uf == "RS") return 10;
  return 9;
}

std::string DigitsOf(Random& rnd, int n) {
  std::string s;
  // The first digit is 1 to 9 and the rest 0 to 9, so the text never starts with 0; each digit
  // costs one draw.
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rnd.Between(i == 0 ? 1 : 0, 9));
  return s;
}

// Every call on rnd advances the shared generator, so the number and order of draws here fix all
// later values: adding, removing or reordering one draw changes every customer after it.
std::vector<Customer> GeneratedCustomers(Random& rnd, long first, int count) {
  static const std::vector<std::string> firstNames = {
      "ANA", "JOÃO", "MARIA", "JOSÉ", "FRANCISCO", "ANTÔNIO", "LUCAS", "JULIANA",
      "PATRÍCIA", "RAFAEL", "FERNANDA", "RODRIGO", "CAMILA", "GABRIEL", "LETÍCIA", "MARCOS"};
  static const std::vector<std::string> surnames = {
      "SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA",
      "LIMA", "GOMES", "RIBEIRO", "CARVALHO", "MARTINS", "ARAÚJO", "BARBOSA", "CASTRO"};
  static const std::vector<std::string> trades = {
      "CONSTRUTORA", "COMERCIAL", "DEPÓSITO", "MADEIREIRA", "ACABAMENTOS", "REFORMAS", "ENGENHARIA", "TINTAS"};
  static const std::vector<std::string> names = {
      "HORIZONTE", "ALVORADA", "SERRA VERDE", "BOA ESPERANÇA", "PORTO SEGURO", "NOVA ERA",
      "ITAPOÃ", "PIONEIRA", "TRÊS RIOS", "SANTA LUZIA", "BEIRA-RIO", "PLANALTO"};
  static const std::vector<std::string> suffixes = {"LTDA", "LTDA", "ME", "EIRELI", "S/A"};
  static const std::vector<std::string> streets = {
      "RUA DAS PALMEIRAS", "AVENIDA BRASIL", "RUA SETE DE SETEMBRO", "RUA XV DE NOVEMBRO",
      "AVENIDA GETÚLIO VARGAS", "RUA DOM PEDRO II", "RUA TIRADENTES", "AVENIDA SANTOS DUMONT",
      "RUA MARECHAL DEODORO", "RUA BARÃO DO RIO BRANCO", "TRAVESSA DO COMÉRCIO", "ALAMEDA DOS IPÊS"};
  static const std::vector<std::string> districts = {
      "CENTRO", "JARDIM AMÉRICA", "VILA NOVA", "BELA VISTA", "SANTA CECÍLIA", "BOA VISTA",
      "JARDIM PAULISTA", "VILA INDUSTRIAL", "PARQUE DAS NAÇÕES", "SÃO BERNARDO"};
  static const std::vector<std::string> complements = {"", "", "", "SALA 12", "APTO 41", "BLOCO B", "LOJA 2", "FUNDOS"};

  std::vector<Customer> out;
  for (int i = 0; i < count; ++i) {
    // The city is drawn first because UF, CEP prefix and area code all follow from it.
    const City& city = rnd.Pick(Cities());
    Customer c;
    c.codigo = first + i;
    c.uf = city.uf;
    c.cidade = city.nome;
    c.logradouro = rnd.Pick(streets);
    c.numero = std::to_string(rnd.Between(10, 4999));
    // Three of the eight entries are empty, so about 3 customers in 8 get no complemento at all
    // rather than an empty one.
    if (const auto& extra = rnd.Pick(complements); !extra.empty()) c.complemento = extra;
    c.bairro = rnd.Pick(districts);
    c.cep = std::string(city.cep) + DigitsOf(rnd, 3);
    // The second OneIn is drawn only when the first fails: about 1 in 5 are builders, 4/5 × 1/6 =
    // 2/15 wholesale and the rest retail, and the number of draws differs per customer.
    c.categoria = rnd.OneIn(5) ? kConstrutora : rnd.OneIn(6) ? kAtacado : kVarejo;
    // About one customer in three is a natural person; the rest are companies.
    if (rnd.OneIn(3)) {
      std::string middle = rnd.Pick(surnames), last = rnd.Pick(surnames);
      while (last == middle) last = rnd.Pick(surnames);
      c.nome = rnd.Pick(firstNames) + " " + middle + " " + last;
      c.pessoaFisica = true;
      c.cic = Cpf(rnd.Next());
      // Mobile shape: area code, then 9 and four digits, a dash and four more.
      c.telefone = "(" + std::string(city.ddd) + ") 9" + DigitsOf(rnd, 4) + "-" + DigitsOf(rnd, 4);
    } else {
      c.nome = rnd.Pick(trades) + " " + rnd.Pick(names) + " " + rnd.Pick(suffixes);
      c.cnpj = Cnpj(rnd.Next());
      // Regime 1 (Simples) about one time in three, otherwise 3 (normal).
      c.regime = rnd.OneIn(3) ? 1 : 3;
      // Landline shape: area code, then 3 and three digits, a dash and four more.
      c.telefone = "(" + std::string(city.ddd) + ") 3" + DigitsOf(rnd, 3) + "-" + DigitsOf(rnd, 4);
      // About one company in six is ISENTO; otherwise SP companies get an SP registration and the
      // rest IeLength plain digits for their state.
      if (rnd.OneIn(6))
        c.ie = "ISENTO";
      else if (c.uf == std::optional<std::string>("SP"))
        c.ie = InscricaoEstadualSP(rnd.Next());
      else
        c.ie = DigitsOf(rnd, IeLength(city.uf));
    }
    out.push_back(std::move(c));
  }
  return out;
}

// The ten fixed customers go in first, then 40 generated ones numbered from 100; one prepared
// statement runs once per customer, its sixteen values bound to ?1..?16 in argument order.
void WriteCustomers(Database& db, Random& rnd) {
  auto insert = db.Prepare(
      "INSERT INTO TABELA_CLI (CODIGO, Nome, Endereco_Logradouro, Endereco_Numero, Endereco_Complemento, Bairro, "
      "Cidade, UF, CEP, Telefone, CNPJ, CIC, IE, Regime_Tributario, PessoaFisica, CATEGORIA) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  auto all = FixedCustomers();
  auto more = GeneratedCustomers(rnd, 100, 40);
  all.insert(all.end(), more.begin(), more.end());
  for (const auto& c : all)
    insert.Run(c.codigo, c.nome, c.logradouro, c.numero, c.complemento, c.bairro, c.cidade, c.uf, c.cep,
               c.telefone, c.cnpj, c.cic, c.ie, c.regime, c.pessoaFisica ? 1 : 0, c.categoria);
}

// ---------------------------------------------------------------------------
// Employees, payment terms, carriers, categories, colours

void WriteSmallRegisters(Database& db) {
  // Several INSERTs run as one script; employee 6 is the only inactive one (ATIVO 0).
  db.Exec(R"sql(
INSERT INTO TABELA_FUN (CODIGO, NOME, FUNCAO, ATIVO) VALUES
  (1, 'ANA PAULA SOUZA', 'VENDEDORA', 1),
  (2, 'BRUNO CARVALHO LIMA', 'VENDEDOR', 1),
  (3, 'CARLA MENDES', 'VENDEDORA', 1),
  (4, 'DIEGO FERREIRA', 'CAIXA', 1),
  (5, 'ELAINE ROCHA', 'GERENTE', 1),
  (6, 'FÁBIO TEIXEIRA', 'VENDEDOR', 0);

INSERT INTO TABELA_PGTO (CODIGO, Descricao, Juros, Parcelas, Intervalo) VALUES
  (1, 'DINHEIRO', 0, 1, 0),
  (2, 'CARTÃO DE CRÉDITO 3X SEM JUROS', 0, 3, 30),
  (3, 'BOLETO 30/60/90 DIAS', 3.5, 3, 30),
  (4, 'ENTRADA + 5X NO CREDIÁRIO', 6.9, 6, 30),
  (5, 'CHEQUE PRÉ-DATADO 30 DIAS', 2, 1, 30),
  (6, 'PIX', 0, 1, 0);

)sql");
  // Carriers go through a prepared statement because their CNPJ comes from Cnpj() and is not
  // literal SQL text.
  auto carrier = db.Prepare("INSERT INTO TABELA_TRANS (CODIGO, NOME, CNPJ, Cidade, UF) VALUES (?1, ?2, ?3, ?4, ?5)");
  carrier.Run(1, "TRANSPORTADORA RÁPIDO PAULISTA LTDA", Cnpj(45102938), "CAMPINAS", "SP");
  carrier.Run(2, "EXPRESSO SERRA AZUL TRANSPORTES LTDA", Cnpj(17330482), "BELO HORIZONTE", "MG");

  // Categories 10 to 12 are the kVarejo, kAtacado and kConstrutora codes the customers point to,
  // with CatDesconto 0, 5 and 3; rows 1 to 6 carry no discount.
  db.Exec(R"sql(
INSERT INTO TABELA_CATEG (CODIGO, NOME, CatDesconto) VALUES
  (1, 'Cozinha', 0),
  (2, 'Banheiro', 0),
  (3, 'Sala de Estar', 0),
  (4, 'Varanda', 0),
  (5, 'Quarto', 0),
  (6, 'Lavanderia', 0),
  (10, 'VAREJO', 0),
  (11, 'ATACADO', 5),
  (12, 'CONSTRUTORA', 3);

INSERT INTO TABELA_COR (CODIGO, NOME) VALUES
  (1, 'BRANCO'), (2, 'PRETO'), (3, 'CINZA'), (4, 'VERMELHO'), (5, 'VERDE'),
  (6, 'AMARELO'), (7, 'BEGE'), (8, 'MARROM'), (9, 'GRAFITE'), (10, 'PALHA'),
  (11, 'TABACO'), (12, 'AZUL'), (13, 'CROMADO'), (14, 'ALUMÍNIO ESCOVADO');
)sql");
}

// ---------------------------------------------------------------------------
// Products

Product Make(std::string codigo, std::string descricao, std::string unidade, std::string localizacao) {
  // Every field not set here keeps its Product default: ipi 0, CST "00", internal rate 18, both
  // bases 100, price 0.
  Product p;
  p.codigo = std::move(codigo);
  p.descricao = std::move(descricao);
  p.unidade = std::move(unidade);
  p.localizacao = std::move(localizacao);
  return p;
}

// x is reassigned from Make for each product, which resets every field to its default, so nothing
// set for one product leaks into the next; add stores a copy of x.
std::vector<Product> FixedProducts() {
  std::vector<Product> p;
  auto add = [&](Product x) { p.push_back(std::move(x)); };
  Product x;
  x = Make("1001", "PARAFUSO PHILLIPS CHIPBOARD 4,0X40 CX 500", "CX", "CORREDOR 1 / PRAT. A");
  // The comma operator runs left to right, so add(x) copies x only after every assignment before
  // it.
  x.preco = 42.90, x.ncm = "73181200", add(x);
  x = Make("1002", "TINTA ACRÍLICA FOSCA BRANCO NEVE 18L", "GL", "DEPÓSITO");
  x.mva = x.mvaFe = 35, x.cstNe = x.cstFe = "10", x.preco = 389.90, x.ncm = "32091010", x.colours = true, add(x);
  x = Make("1003", "CUBA INOX 40X34 COZINHA", "UN", "CORREDOR 4 / PRAT. C");
  x.ipi = 10, x.preco = 110.00, x.ncm = "73249000", add(x);
  x = Make("1004", "TORNEIRA GOURMET MONOCOMANDO CROMADA", "UN", "CORREDOR 4 / PRAT. B");
  x.ipi = 10, x.mva = x.mvaFe = 37, x.cstNe = x.cstFe = "10", x.preco = 449.00, x.ncm = "84818019", add(x);
  x = Make("1005", "LÂMPADA LED BULBO 9W BIVOLT 6500K", "UN", "CORREDOR 6 / PRAT. A");
  x.mva = x.mvaFe = 71.6, x.cstNe = x.cstFe = "30", x.preco = 12.90, x.ncm = "85395000", add(x);
  x = Make("1006", "PORCELANATO POLIDO 60X60 ACETINADO", "M2", "PÁTIO / BOX 3");
  // A Base_ICM_Saida_NE of 61.11 instead of 100 gives this product a reduced internal ICMS base.
  x.mva = x.mvaFe = 39, x.cstNe = x.cstFe = "70", x.baseNe = 61.11, x.preco = 79.90, x.ncm = "69072100", add(x);
  x = Make("1007", "TÁBUA DE PINUS BRUTA 2,5X30X300CM", "M3", "PÁTIO / MADEIRAS");
  // pieceVolume is the product of the piece's three dimensions in metres: 0.025 × 0.30 × 3.00 =
  // 0.0225 m3.
  x.aliquotaNe = 12, x.preco = 1450.00, x.ncm = "44071100", x.timberSize = "E0,025XL0,30XC3,00", x.pieceVolume = 0.0225;
  add(x);
  x = Make("1008", "CHUVEIRO ELÉTRICO 7500W 220V", "UN", "CORREDOR 5 / PRAT. D");
  x.ipi = 5, x.procedencia = 2, x.mva = x.mvaFe = 40, x.cstNe = x.cstFe = "10", x.preco = 149.90;
  x.ncm = "85161000", add(x);
  x = Make("1009", "FURADEIRA DE IMPACTO 650W 220V", "UN", "BALCÃO FERRAMENTAS");
  x.ipi = 10, x.procedencia = 1, x.mva = x.mvaFe = 40, x.cstNe = x.cstFe = "10", x.preco = 329.00;
  x.ncm = "84672100", add(x);
  x = Make("1010", "DISJUNTOR BIPOLAR 32A CURVA C", "UN", "CORREDOR 6 / PRAT. C");
  x.ipi = 5, x.procedencia = 8, x.mva = x.mvaFe = 45, x.cstNe = x.cstFe = "10", x.preco = 39.90;
  x.ncm = "85362000", add(x);
  x = Make("1011", "LUVA NITRÍLICA DE PROTEÇÃO", "PR", "BALCÃO EPI");
  x.preco = 14.90, x.ncm = "40151900", x.colours = true, x.sizes = {"P", "M", "G", "GG"};
  add(x);
  x = Make("1012", "ARGAMASSA COLANTE ACIII 20KG", "SC", "DEPÓSITO");
  x.mva = x.mvaFe = 40, x.cstNe = x.cstFe = "10", x.preco = 25.00, x.ncm = "32145000", add(x);
  x = Make("1013", "PUXADOR DE ALUMÍNIO PARA MÓVEIS", "UN", "CORREDOR 3 / PRAT. A");
  x.preco = 28.50, x.ncm = "83024200", x.colours = true, x.sizes = {"96MM", "128MM", "160MM"};
  add(x);
  x = Make("1014", "CONJUNTO DE PANELAS ANTIADERENTES 10 PEÇAS COM TAMPAS DE VIDRO TEMPERADO E CABOS DE BAQUELITE",
           "CJ", "CORREDOR 8 / PRAT. B");
  x.preco = 599.00, x.ncm = "73239300", add(x);
  x = Make("1015", "FIO FLEXÍVEL 2,5MM² 750V AZUL", "M", "CORREDOR 6 / BOBINAS");
  x.preco = 3.49, x.ncm = "85444900", add(x);
  x = Make("1016", "VERNIZ MARÍTIMO BRILHANTE 3,6L", "GL", "CORREDOR 2 / PRAT. D");
  // Carries both a rate (ipi 5) and a VALOR_IPI amount of 2.10.
  x.ipi = 5, x.valorIpi = 2.10, x.mva = x.mvaFe = 35, x.cstNe = x.cstFe = "10", x.preco = 119.90;
  x.ncm = "32081010", add(x);
  x = Make("1017", "CAIXA D'ÁGUA DE POLIETILENO 500L", "UN", "PÁTIO / BOX 1");
  x.mva = x.mvaFe = 36, x.cstNe = x.cstFe = "201", x.preco = 379.00, x.ncm = "39251000", add(x);
  x = Make("1018", "VASO SANITÁRIO COM CAIXA ACOPLADA BRANCO", "UN", "PÁTIO / BOX 2");
  x.mva = x.mvaFe = 39, x.cstNe = x.cstFe = "202", x.preco = 689.00, x.ncm = "69101000", add(x);
  x = Make("1019", "REGISTRO DE GAVETA 3/4 BRUTO", "UN", "CORREDOR 5 / PRAT. A");
  x.ipi = 5, x.mva = x.mvaFe = 38, x.cstNe = x.cstFe = "203", x.preco = 54.90, x.ncm = "84818095", add(x);
  x = Make("1020", "ESPELHO BISOTADO 60X90CM", "UN", "CORREDOR 8 / PRAT. A");
  x.ipi = 10, x.preco = 219.00, x.ncm = "70099200", add(x);
  x = Make("1021", "ROLO DE LÃ ANTIRRESPINGO 23CM", "UN", "CORREDOR 2 / PRAT. A");
  x.preco = 24.90, x.ncm = "96034090", add(x);
  x = Make("1022", "FECHADURA EXTERNA CROMADA", "UN", "CORREDOR 3 / PRAT. C");
  x.ipi = 10, x.procedencia = 3, x.mva = x.mvaFe = 40, x.cstNe = x.cstFe = "10", x.preco = 139.90;
  x.ncm = "83014000", add(x);
  x = Make("1023", "TÁBUA DE EUCALIPTO APARELHADA 3X15X300CM", "M3", "PÁTIO / MADEIRAS");
  // Same rule as product 1007: 0.03 × 0.15 × 3.00 = 0.0135 m3.
  x.aliquotaNe = 12, x.preco = 1980.00, x.ncm = "44072990", x.timberSize = "E0,03XL0,15XC3,00", x.pieceVolume = 0.0135;
  add(x);
  // A code with an apostrophe: queries that put codes between apostrophes
  // must escape it.
  // A product whose internal ICMS base was never filled in.
  x = Make("1024", "SELANTE DE POLIURETANO 400G", "UN", "CORREDOR 5 / PRAT. C");
  // baseNe is left empty instead of the default 100.
  x.mva = x.mvaFe = 40, x.cstNe = x.cstFe = "10", x.baseNe = std::nullopt, x.preco = 34.90, x.ncm = "32141010";
  add(x);
  // The code is stored as written; in the SQL text of WriteProductStates it appears as 'AD''175',
  // with the apostrophe doubled.
  x = Make("AD'175", "ADESIVO PLÁSTICO PARA PVC 175G", "UN", "CORREDOR 5 / PRAT. B");
  x.mva = x.mvaFe = 30, x.cstNe = x.cstFe = "10", x.preco = 18.50, x.ncm = "35069190", add(x);
  return p;
}

// Each family yields one product per entry of variantes; they share every tax field and differ in
// description, drawn location and drawn price.
struct Family {
  const char* nome;
  const char* unidade;
  double precoMin, precoMax;
  const char* ncm;
  const char* cst;
  double mva;
  double ipi;
  int procedencia;
  // 100 is the full base; the floor-tile family uses the reduced 61.11 like product 1006.
  double baseNe;
  bool colours;
  std::vector<const char*> variantes;
};

const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"TINTA ACRÍLICA PREMIUM", "GL", 89, 429, "32091010", "10", 35, 0, 0, 100, true,
       {"FOSCA 18L", "FOSCA 3,6L", "SEMIBRILHO 18L", "SEMIBRILHO 3,6L", "ACETINADA 18L", "ACETINADA 3,6L"}},
      {"ESMALTE SINTÉTICO", "GL", 39, 129, "32089010", "10", 35, 5, 0, 100, true,
       {"BRILHANTE 3,6L", "BRILHANTE 0,9L", "FOSCO 3,6L", "ACETINADO 0,9L"}},
      {"MASSA CORRIDA PVA", "LT", 19, 89, "32149000", "10", 35, 0, 0, 100, false, {"25KG", "5,8KG", "1,4KG"}},
      {"SELADOR ACRÍLICO", "GL", 49, 189, "32091020", "10", 35, 0, 0, 100, false, {"18L", "3,6L"}},
      {"LIXA D'ÁGUA", "FL", 1.2, 3.9, "68052000", "00", 0, 0, 0, 100, false,
       {"GRÃO 80", "GRÃO 120", "GRÃO 220", "GRÃO 400"}},
      {"PINCEL CERDA GRIS", "UN", 4.5, 29.9, "96034010", "00", 0, 0, 0, 100, false, {"1/2\"", "1\"", "2\"", "3\""}},
      {"ROLO DE ESPUMA", "UN", 5.9, 14.9, "96034090", "00", 0, 0, 0, 100, false, {"5CM", "9CM", "15CM"}},
      {"FITA CREPE", "RL", 4.9, 16.9, "48239099", "00", 0, 0, 0, 100, false, {"18MMX50M", "24MMX50M", "48MMX50M"}},
      {"JOELHO PVC SOLDÁVEL 90°", "UN", 0.9, 6.5, "39174090", "10", 37.8, 0, 0, 100, false,
       {"20MM", "25MM", "32MM", "40MM", "50MM"}},
      {"TUBO PVC SOLDÁVEL 6M", "BR", 19, 89, "39172300", "10", 37.8, 0, 0, 100, false,
       {"20MM", "25MM", "32MM", "40MM", "50MM"}},
      {"TOMADA 2P+T 10A", "UN", 8.9, 19.9, "85366910", "10", 37, 5, 0, 100, true, {"COM PLACA 4X2", "MÓDULO"}},
      {"INTERRUPTOR SIMPLES", "UN", 7.9, 17.9, "85365090", "10", 37, 5, 0, 100, true, {"COM PLACA 4X2", "MÓDULO"}},
      {"LUMINÁRIA PLAFON LED", "UN", 29, 119, "94054200", "30", 40, 10, 2, 100, false, {"12W", "18W", "24W"}},
      {"PISO CERÂMICO", "M2", 24.9, 59.9, "69072300", "70", 39, 0, 0, 61.11, false,
       {"45X45 BEGE", "53X53 CINZA", "60X60 MADEIRA"}},
      {"REJUNTE FLEXÍVEL 1KG", "SC", 6.9, 12.9, "32145000", "10", 40, 0, 0, 100, false,
       {"BRANCO", "CINZA", "PLATINA", "CAMURÇA"}},
      {"CIMENTO CP II 50KG", "SC", 32, 39, "25232910", "10", 20, 0, 0, 100, false, {"E-32", "F-40"}},
      {"DOBRADIÇA", "UN", 6.9, 24.9, "83021000", "10", 40, 10, 0, 100, false, {"3\" CROMADA", "3 1/2\" LATONADA"}},
      {"PARAFUSO SEXTAVADO", "CX", 19.9, 59.9, "73181500", "00", 0, 5, 0, 100, false, {"1/4X2\"", "5/16X3\""}},
      {"BROCA AÇO RÁPIDO", "UN", 4.9, 18.9, "82075011", "10", 40, 10, 1, 100, false, {"4MM", "6MM", "8MM", "10MM"}},
      {"TRENA EMBORRACHADA", "UN", 14.9, 49.9, "90178010", "00", 0, 10, 2, 100, false, {"3M", "5M", "8M"}},
  };
  return families;
}

// Codes run from 2001 in family order, then variant order: the 66 variants get 2001 to 2066, the
// same number as UltimoCodPro in the settings row. Each product takes three draws (corridor,
// shelf, price).
std::vector<Product> GeneratedProducts(Random& rnd) {
  std::vector<Product> out;
  int code = 2001;
  static const std::vector<std::string> corridors = {"CORREDOR 1", "CORREDOR 2", "CORREDOR 3", "CORREDOR 5",
                                                     "CORREDOR 6", "CORREDOR 7", "DEPÓSITO"};
  for (const auto& f : Families()) {
    for (const char* v : f.variantes) {
      Product p;
      p.codigo = std::to_string(code++);
      p.descricao = std::string(f.nome) + " " + v;
      p.unidade = f.unidade;
      // Shelf letter A to E.
      p.localizacao = rnd.Pick(corridors) + " / PRAT. " + static_cast<char>('A' + rnd.Between(0, 4));
      p.ipi = f.ipi;
      p.procedencia = f.procedencia;
      p.mva = p.mvaFe = f.mva;
      p.cstNe = p.cstFe = f.cst;
      p.baseNe = f.baseNe;
      // k from 0 to 1000 puts the price on that step between min and max: the sanding-sheet
      // family, 1.2 to 3.9, with k = 500 gives 2.55.
      double price = f.precoMin + (f.precoMax - f.precoMin) * static_cast<double>(rnd.Between(0, 1000)) / 1000.0;
      // 2.55 becomes 2.90; at k = 1000 the price passes precoMax by 0.90, e.g. 429 becomes 429.90.
      p.preco = std::floor(price) + 0.90;  // shop prices end in ,90
      p.ncm = f.ncm;
      p.colours = f.colours;
      out.push_back(std::move(p));
    }
  }
  return out;
}

// Values are bound in the order of the column list; the optional valorIpi and baseNe are passed as
// they stand.
void WriteProducts(Database& db, const std::vector<Product>& products) {
  auto insert = db.Prepare(
      "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, UNIDADE, LOCALIZACAO, ALIQUOTA_IPI_SAIDA, VALOR_IPI, Procedencia, "
      "Margem_Valor_Agregado, Margem_Valor_Agregado_FE, Situacao_Tributaria_ICM_Saida_NE, "
      "Situacao_Tributaria_ICM_Saida_FE, Aliquota_ICM_Saida_NE, Base_ICM_Saida_NE, Base_ICM_Saida_FE, PRECO_VENDA, "
      "NCM) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  for (const auto& p : products)
    insert.Run(p.codigo, p.descricao, p.unidade, p.localizacao, p.ipi, p.valorIpi, p.procedencia, p.mva, p.mvaFe,
               p.cstNe, p.cstFe, p.aliquotaNe, p.baseNe, p.baseFe, p.preco, p.ncm);
}

// ---------------------------------------------------------------------------
// Tax tables

void WriteStates(Database& db) {
  // ICM: the interstate rate from São Paulo (7% to the North, Northeast,
  // Centre-West and Espírito Santo, 12% to the South and Southeast; the
  // internal rate for SP itself). ICMinterno: each state's internal rate.
  db.Exec(R"sql(
INSERT INTO TABELA_UF (SIGLA, NOME, ICM, ICMinterno) VALUES
  ('AC', 'ACRE', 7, 19), ('AL', 'ALAGOAS', 7, 19), ('AP', 'AMAPÁ', 7, 18),
  ('AM', 'AMAZONAS', 7, 20), ('BA', 'BAHIA', 7, 20.5), ('CE', 'CEARÁ', 7, 20),
  ('DF', 'DISTRITO FEDERAL', 7, 20), ('ES', 'ESPÍRITO SANTO', 7, 17), ('GO', 'GOIÁS', 7, 19),
  ('MA', 'MARANHÃO', 7, 22), ('MT', 'MATO GROSSO', 7, 17), ('MS', 'MATO GROSSO DO SUL', 7, 17),
  ('MG', 'MINAS GERAIS', 12, 18), ('PA', 'PARÁ', 7, 19), ('PB', 'PARAÍBA', 7, 20),
  ('PR', 'PARANÁ', 12, 19.5), ('PE', 'PERNAMBUCO', 7, 20.5), ('PI', 'PIAUÍ', 7, 21),
  ('RJ', 'RIO DE JANEIRO', 12, 22), ('RN', 'RIO GRANDE DO NORTE', 7, 18), ('RS', 'RIO GRANDE DO SUL', 12, 17),
  ('RO', 'RONDÔNIA', 7, 19.5), ('RR', 'RORAIMA', 7, 20), ('SC', 'SANTA CATARINA', 12, 17),
  ('SP', 'SÃO PAULO', 18, 18), ('SE', 'SERGIPE', 7, 19), ('TO', 'TOCANTINS', 7, 20);
)sql");
}

// Receives only the generated products; the fixed products' rules are the literal rows, where
// REGIME_TRIBUTARIO 0 and 1 give one product and state two rules.
void WriteProductStates(Database& db, const std::vector<Product>& catalogue) {
  // Rules of the fixed products, chosen for the documents: REGIME_TRIBUTARIO
  // -1 applies to every buyer; 0 and 1 split normal-regime buyers from Simples
  // companies and natural persons.
  db.Exec(R"sql(
INSERT INTO TABELA_PROUF (CODIGO, UF, REGIME_TRIBUTARIO, SITUACAO_TRIBUTARIA_ICM_SAIDA_FE,
                          MARGEM_VALOR_AGREGADO_FE, BASE_ICM_SAIDA_FE) VALUES
  ('1012', 'MG', -1, '10', 40, 100),
  ('1003', 'MG', -1, '00', 0, 100),
  ('1009', 'MG', -1, '10', 50, 100),
  ('1006', 'MG', -1, '70', 39, 80),
  ('1005', 'MG', -1, '30', 71.6, 100),
  ('1002', 'MG', -1, '10', 35, 100),
  ('1004', 'MG', -1, '10', 37, 100),
  ('1008', 'MG', -1, '10', 40, 100),
  ('1010', 'MG', -1, '10', 45, 100),
  ('1016', 'MG', -1, '10', 35, 100),
  ('1022', 'MG', -1, '10', 40, 100),
  ('AD''175', 'MG', -1, '10', 30, 100),
  ('1017', 'PR', 0, '10', 42.5, 100),
  ('1017', 'PR', 1, '201', 36, 100),
  ('1018', 'PR', 0, '10', 45.7, 100),
  ('1018', 'PR', 1, '202', 39, 100),
  ('1019', 'PR', 0, '10', 44.2, 100),
  ('1019', 'PR', 1, '203', 38, 100),
  ('1022', 'PR', -1, '10', 40, 100),
  ('1010', 'PR', -1, '10', 45, 100),
  ('1002', 'RJ', -1, '10', 35, 100),
  ('1004', 'RJ', 0, '10', 51.3, 100),
  ('1004', 'RJ', 1, '10', 37, 100),
  ('1012', 'RJ', -1, '10', 46.2, 100);
)sql");
  // The catalogue: every product with tax substitution has a rule for the
  // states the shop ships to most, with the MVA adjusted to the destination.
  auto insert = db.Prepare(
      "INSERT INTO TABELA_PROUF (CODIGO, UF, REGIME_TRIBUTARIO, SITUACAO_TRIBUTARIA_ICM_SAIDA_FE, "
      "MARGEM_VALOR_AGREGADO_FE, BASE_ICM_SAIDA_FE) VALUES (?1, ?2, -1, ?3, ?4, ?5)");
  // factor scales the product's MVA for the destination state; MG keeps it unchanged.
  struct Adjust {
    const char* uf;
    double factor;
  };
  static const std::array<Adjust, 5> adjusts = {{{"MG", 1.0}, {"PR", 1.08}, {"RJ", 1.12}, {"SC", 1.05}, {"BA", 1.15}}};
  for (const auto& p : catalogue) {
    // Products with mvaFe 0, the families with CST "00", get no rows; the other 47 generated
    // products get one row per state, 235 rows in all.
    if (p.mvaFe == 0) continue;
    // Rounded to cents of a percent: the PVC elbow family at 37.8 to RJ gives 37.8 × 1.12 =
    // 42.336, × 100 = 4233.6, rounded 4234, stored 42.34.
    for (const auto& a : adjusts)
      insert.Run(p.codigo, a.uf, p.cstFe, std::round(p.mvaFe * a.factor * 100) / 100, p.baseFe);
  }
}

// ---------------------------------------------------------------------------
// Settings

void WriteSettings(Database& db) {
  // The starting row of the suite with the shop's own state, version and
  // business unit. Senha stays Null: the suite keeps its default password in
  // its own settings, not in the sample.
  db.Exec(R"sql(
INSERT INTO TABELA_CONFIG (Situacao_Tributaria_ICM_Saida_NE, Aliquota_ICM_Saida_NE, Base_ICM_Saida_NE,
  MargemLucro, UF, Tamanho_codigo, Desconto, UltimoCodPro, TaxaJuros, imposto, DigitosInicio, DigitosCodigo,
  DigitosPreco, Percent1, Percent2, Percent3, TabPreco1, TabPreco2, TabPreco3, ICM_Frete, Versao, MINHA_UN,
  Dias_Folga, Senha, DiasJuros, DescricaoAplicacao, Aliquota_PIS, Aliquota_Cofins, Multa, Coletor_Arquivo,
  Coletor_Codigo, Coletor_Quantidade, BACKUP_QuandoFoiUltimo, BACKUP_Onde, Men_nota1, Men_nota2, Men_nota3,
  Legenda_Agrupamento)
VALUES ('00', 18, 100, 60, 'SP', 4, 0, 2066, 0, 0, 2, 4, 7, 0, 0, 0, 0, 0, 0, 0, '9.52', 1,
  0, NULL, 0, 'Aplicação', 0.65, 3, 2, 'Produto', 14, 6, '', '',
  'OBRIGADO PELA PREFERÊNCIA!', NULL, NULL, 'Ambientes');

-- Feature switches of the installation (FUNCIONARIO 0): 9002 credit sales,
-- 9004 tickets, 9027 freight shown, 9100 IPI shown, 9101 IPI by value,
-- 9115 customer credit.
INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO, ORDEM) VALUES
  (9002, 0, 1, NULL),
  (9004, 0, 0, NULL),
  (9027, 0, 1, NULL),
  (9100, 0, 0, NULL),
  (9101, 0, 0, NULL),
  (9115, 0, 0, NULL);

-- Permissions and display orders of some employees.
INSERT INTO TABELA_HABILITA (CODIGO, FUNCIONARIO, HABILITADO, ORDEM) VALUES
  (1001, 1, 1, 1), (1002, 1, 1, 2), (1003, 1, 0, NULL),
  (1001, 2, 1, 2), (1002, 2, 1, 1), (1003, 2, 0, NULL),
  (1001, 4, 1, NULL), (1003, 4, 1, NULL),
  (1001, 5, 1, 1), (1002, 5, 1, 2), (1003, 5, 1, 3),
  (1001, 6, 0, NULL);
)sql");
}

// ---------------------------------------------------------------------------
// Code tables: a few rows that already carry their definitive codes
// (counter x 100 + business unit 1).

void WriteCodeTables(Database& db) {
  // One day number shared by every dated row below.
  double day = JetDay(2026, 12, 1);
  // Each statement is prepared and run once with the day bound to ?1; SQLite gives every ?1 in a
  // statement the same value, so one bind fills both rows.
  auto exec = [&](const char* sql) { db.Prepare(sql).Run(day); };
  // CODIGO_FLUXO is the counter × 100 + business unit 1: counter 1 gives 101, counter 2 gives 201.
  exec("INSERT INTO TABELA_FLUXO (CODIGO, CODIGO_FLUXO, DATA_INCLUSAO, DESCRICAO, VALOR) VALUES "
       "(1, 101, ?1, 'SUPRIMENTO DE CAIXA', 200), (2, 201, ?1, 'SANGRIA', -150)");
  exec("INSERT INTO TABELA_MOV (CONTADOR, CODIGO_CONTADOR, DATA_INCLUSAO, PRODUTO, QUANTIDADE) VALUES "
       "(1, 101, ?1, '1002', 12), (2, 201, ?1, '1012', 80)");
  exec("INSERT INTO TABELA_MOV_BANCARIA (CODIGO, CODIGO_MOV_BANCARIA, DATA_INCLUSAO, HISTORICO, VALOR) VALUES "
       "(1, 101, ?1, 'DEPÓSITO EM DINHEIRO', 1500)");
  exec("INSERT INTO TABELA_CHEQUE (CONTADOR, CODIGO, DATA_INCLUSAO, NUMERO, VALOR) VALUES "
       "(1, 101, ?1, '000731', 689)");
  exec("INSERT INTO TABELA_CREDITOS (CODIGO, CODIGO_CONTADOR, DATA_ATUALIZADO, CLIENTE, VALOR) VALUES "
       "(1, 101, ?1, 2, 50)");
  exec("INSERT INTO TABELA_USO_SENHA (CONTADOR, CODIGO_CONTADOR, DATA_INCLUSAO, FUNCIONARIO) VALUES "
       "(1, 101, ?1, 5)");
  exec("INSERT INTO TABELA_USO_CUPONS (CONTADOR, CODIGO_CONTADOR, DATA_ATUALIZADO, CUPOM) VALUES "
       "(1, 101, ?1, 'BEMVINDO10')");
  // No parameters here, so a plain Exec script is enough.
  db.Exec(R"sql(
INSERT INTO TABELA_OPER (CODIGO, DESCRICAO, CFOP) VALUES
  (1, 'VENDA DE MERCADORIA', '5102'),
  (2, 'VENDA INTERESTADUAL', '6102'),
  (3, 'VENDA COM SUBSTITUIÇÃO TRIBUTÁRIA', '5405'),
  (4, 'DEVOLUÇÃO DE VENDA', '1202');
INSERT INTO TABELA_NF (SERIE, ULTIMA_NF) VALUES ('1', 3120);
)sql");
}

}  // namespace

Registers WriteRegisters(Database& db) {
  // The fixed seed keeps the registers the same whatever --seed says.
  Random rnd(kRegisterSeed);
  Registers r;
  // Fixed products come first in the returned list, then the generated ones.
  r.products = FixedProducts();
  // Products are drawn before customers from the same generator, so any change to product draws
  // also changes every generated customer.
  auto generated = GeneratedProducts(rnd);
  r.products.insert(r.products.end(), generated.begin(), generated.end());

  WriteCustomers(db, rnd);
  WriteSmallRegisters(db);
  WriteProducts(db, r.products);
  WriteStates(db);
  // Only the generated products, since the fixed ones have their rules written literally.
  WriteProductStates(db, generated);
  WriteSettings(db);
  WriteCodeTables(db);
  // The returned products are exactly the rows written to TABELA_PRO, so the documents can draw on
  // them without reading the file back.
  return r;
}

}  // namespace sampledb
