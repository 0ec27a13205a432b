/*
 * Tests configINI's file location, defaults, singleton and store methods, then the catalogue
 * loader's reading rules. ConfigIniTest builds a throwaway drive root holding "Temp/" and
 * "Windows/" and points QUELT_ROOT, QUELT_WINDIR, HOME and USERPROFILE at it. It also sets the
 * file name and drops the program-wide object, so each test starts with no object and a cleared
 * profile cache. CatalogoTest reuses that folder and runs descriptor tables through
 * catalogo::Carregar, reading the settings file with profile::GetPrivateProfileString directly.
 * Cases that rewrite the file clear the profile cache before loading again.
 */
#include "config/config_ini.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/profile/profile.h"
#include "vb/error.h"

namespace config {
namespace {

namespace fs = std::filesystem;

// A private drive root with its "Temp/" folder; the user's own settings are
// never touched.
class ConfigIniTest : public ::testing::Test {
 protected:
  // HOME, USERPROFILE and QUELT_WINDIR also point inside the root, so no test can reach a real
  // settings file. ResetConfigINI is needed because the program-wide object is static and would
  // otherwise carry over from the previous test.
  void SetUp() override {
    char tmpl[] = "/tmp/config_ini_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = std::string(tmpl) + "/";
    fs::create_directories(root_ + "Temp");
    fs::create_directories(root_ + "Windows");
    setenv("QUELT_ROOT", root_.c_str(), 1);
    setenv("QUELT_WINDIR", (root_ + "Windows").c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
    setenv("USERPROFILE", root_.c_str(), 1);
    SetNomeArquivoINI("QUELT.INI");
    ResetConfigINI();
    profile::ClearProfileCache();
  }
  // The object is dropped before its folder is removed, so the next test cannot reuse a path that
  // no longer exists.
  void TearDown() override {
    ResetConfigINI();
    fs::remove_all(root_);
  }

  // The same path configINI builds from CaminhoINI() plus the "QUELT.INI" name set in SetUp.
  std::string Ini() const { return root_ + "Temp/QUELT.INI"; }
  // Binary and truncating, so CR-LF bytes land exactly as written and each call replaces the whole
  // file.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Read back in binary, so expected contents can be compared byte for byte, CR-LF included.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string root_;
};

TEST_F(ConfigIniTest, FileLivesInTempAtTheDriveRoot) {
  Put(Ini(), "[Imprime Bobina]\r\nImpressora1=Na raiz\r\n");
  // Files of the same name elsewhere are not the settings file.
  Put(root_ + "Windows/QUELT.INI", "[Imprime Bobina]\r\nImpressora1=Windows\r\n");
  Put(root_ + "QUELT.INI", "[Imprime Bobina]\r\nImpressora1=Raiz\r\n");
  configINI cfg;
  EXPECT_EQ(root_ + "Temp/", cfg.CaminhoINI());
  EXPECT_EQ("Na raiz", cfg.BOBINAS_Impressora1);

  // Another drive: the folder follows the drive root, not the user or the program.
  const std::string d = root_ + "D/";
  fs::create_directories(d + "Temp");
  Put(d + "Temp/QUELT.INI", "[Imprime Bobina]\r\nImpressora1=Drive D\r\n");
  setenv("QUELT_ROOT", d.c_str(), 1);
  // The folder is filled when an object is created, so only a new object sees the changed
  // QUELT_ROOT; cfg keeps its old folder.
  configINI outro;
  EXPECT_EQ(d + "Temp/", outro.CaminhoINI());
  EXPECT_EQ("Drive D", outro.BOBINAS_Impressora1);
}

TEST_F(ConfigIniTest, NoFileGivesEveryDefaultAndCreatesNothing) {
  configINI cfg;
  EXPECT_EQ("", cfg.BOBINAS_Impressora1);
  EXPECT_EQ("", cfg.BOBINAS_Impressora2);
  // Missing key: DuasLeituras' first reading gets its default "0", which Eh("0") accepts, so the
  // result is true.
  EXPECT_TRUE(cfg.ECF_Arredonda);
  EXPECT_TRUE(fs::is_empty(root_ + "Temp"));

  fs::remove_all(root_ + "Temp");  // not even the folder: the same, quietly
  configINI semPasta;
  EXPECT_TRUE(semPasta.ECF_Arredonda);
  // The write fails with 0 and does not create the missing folder.
  EXPECT_EQ(0, semPasta.WriteString("Imprime Bobina", "Impressora1", "X", "QUELT.INI"));
  EXPECT_FALSE(fs::exists(root_ + "Temp"));
}

TEST_F(ConfigIniTest, ReceiptSettings) {
  const std::string longo(120, 'L');
  Put(Ini(),
      "[IMPRIME BOBINA]\r\n"
      "impressora1 = Balc\xE3o 1 \r\n"
      "Impressora2=" + longo + "\r\n");
  configINI cfg;
  EXPECT_EQ("Balcão 1", cfg.BOBINAS_Impressora1);
  // MaxSize 100 leaves room for 99 characters plus the NUL.
  EXPECT_EQ(std::string(99, 'L'), cfg.BOBINAS_Impressora2);  // MaxSize 100

  // The rounding switch is read twice: "0"/"1" of old installations decide
  // through the first reading, "SIM"/"NAO" through the second.
  struct Case {
    const char* linha;  // nullptr: no key
    bool arredonda;
  } cases[] = {
      {nullptr, true}, {"Arredonda=0", true},  {"Arredonda=SIM", true}, {"Arredonda= SIM ", true},
      {"Arredonda=1", false}, {"Arredonda=NAO", false}, {"Arredonda=sim", false},
      {"Arredonda=", false},  {"Arredonda=00", false},  {"Arredonda=SIMM", true},  // sizes 3 and 4
  };
  // Example "Arredonda=1": the first reading gives "1", not "0"; the second also gives "1", not
  // "SIM"; so the result is false. "00" fails both readings the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linha ? c.linha : "(missing)");
    // A missing key still writes the section, with another key, so the default comes from a
    // missing key and not a missing section.
    Put(Ini(), std::string("[Nota Fiscal]\r\n") + (c.linha ? c.linha : "Outra=1") + "\r\n");
    profile::ClearProfileCache();
    configINI cfg2;
    EXPECT_EQ(c.arredonda, cfg2.ECF_Arredonda);
  }
}

TEST_F(ConfigIniTest, OneObjectLoadedOnceForTheProgram) {
  Put(Ini(), "[Imprime Bobina]\r\nImpressora1=Primeira\r\n");
  configINI& a = ConfigINI();
  EXPECT_EQ(&a, &ConfigINI());
  EXPECT_EQ("Primeira", a.BOBINAS_Impressora1);
  // The file is never read again by the object; a fresh one sees the change.
  ASSERT_EQ(1, a.WriteString("Imprime Bobina", "Impressora1", "Segunda", NomeArquivoINI()));
  // The write reached the file, but the shared object keeps what it loaded at creation.
  EXPECT_EQ("Primeira", ConfigINI().BOBINAS_Impressora1);
  ResetConfigINI();
  EXPECT_EQ("Segunda", ConfigINI().BOBINAS_Impressora1);
}

TEST_F(ConfigIniTest, FileNameComesFromTheProgramSetting) {
  Put(Ini(), "[Imprime Bobina]\r\nImpressora1=Quelt\r\n");
  Put(root_ + "Temp/OUTRO.INI", "[Imprime Bobina]\r\nImpressora1=Outro\r\n");
  // Takes effect because SetUp dropped the object; ConfigINI() below creates it with this name.
  SetNomeArquivoINI("OUTRO.INI");
  EXPECT_EQ("Outro", ConfigINI().BOBINAS_Impressora1);
  // Another name passed to a call reaches that file in the same folder.
  ASSERT_EQ(1, ConfigINI().WriteString("intl", "sDecimal", ",", "win.ini"));
  EXPECT_EQ("[intl]\r\nsDecimal=,\r\n", Get(root_ + "Temp/win.ini"));
}

TEST_F(ConfigIniTest, StoreMethods) {
  Put(Ini(),
      "[S]\r\n"
      "texto=abc\r\n"
      "vazio=\r\n"
      "n=-5\r\n"
      "grande=70000\r\n"
      "negativo=-40000\r\n"
      "letras=xyz\r\n");
  configINI cfg;
  const std::string f = "QUELT.INI";
  EXPECT_EQ("abc", cfg.GetStringINI("s", "TEXTO", "d", 100, f));
  EXPECT_EQ("", cfg.GetStringINI("S", "vazio", "d", 100, f));
  EXPECT_EQ("d", cfg.GetStringINI("S", "falta", "d", 100, f));
  // MaxSize 3 leaves room for 2 characters plus the NUL: "ab".
  EXPECT_EQ("ab", cfg.GetStringINI("S", "texto", "d", 3, f));
  // MaxSize 0 makes an empty buffer, and GetString copies nothing when the size is 0.
  EXPECT_EQ("", cfg.GetStringINI("S", "texto", "d", 0, f));
  // The buffer is capped at 32769 characters, so INT32_MAX allocates no more than that.
  EXPECT_EQ("abc", cfg.GetStringINI("S", "texto", "d", INT32_MAX, f));
  try {
    cfg.GetStringINI("S", "texto", "d", -1, f);
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(5, e.Number());
  }

  // A count beyond 16 bits overflows, as the runtime's Integer result does.
  ASSERT_EQ(1, cfg.WriteString("S", "enorme", std::string(40000, 'x'), f));
  // A buffer of 32768 holds 32767 characters plus the NUL; a count of 32767 still fits 16 bits.
  EXPECT_EQ(std::string(32767, 'x'), cfg.GetStringINI("S", "enorme", "", 32768, f));
  // With 32769, or anything larger once capped at 32769, the count reaches 32768 and raises 6.
  for (int32_t size : {32769, 50000, INT32_MAX}) {
    try {
      cfg.GetStringINI("S", "enorme", "", size, f);
      ADD_FAILURE() << size;
    } catch (const vb::Error& e) {
      EXPECT_EQ(6, e.Number());
    }
  }

  // The caller's buffer: value, NUL, then what the buffer held after it.
  std::string buffer = "XXXXXXXXXX";
  // Value "abc", a NUL at character 4, then the buffer's characters from 5 on: "XXXXXX", 10 in
  // all.
  EXPECT_EQ(3, cfg.GetString("S", "texto", "d", buffer, 10, f));
  EXPECT_EQ(std::string("abc\0XXXXXX", 10), buffer);
  // "çççç" is four characters, so the size drops from 100 to 4: "abc" plus NUL fills it, and
  // nothing is left to append.
  buffer = "çççç";  // never more than the buffer holds, whatever MaxSize says
  EXPECT_EQ(3, cfg.GetString("S", "texto", "d", buffer, 100, f));
  EXPECT_EQ(std::string("abc\0", 4), buffer);
  buffer = "ééééé";
  // Default "çã" (count 2), a NUL, then the old characters from 4 on, "éé": 4 + 1 + 4 bytes = 9.
  EXPECT_EQ(2, cfg.GetString("S", "falta", "çã", buffer, 5, f));
  EXPECT_EQ(std::string("çã\0éé", 9), buffer);

  EXPECT_EQ(-5, cfg.GetInt("S", "n", 9, f));
  EXPECT_EQ(9, cfg.GetInt("S", "falta", 9, f));
  // An empty value gives the default like a missing key; a non-numeric one gives 0.
  EXPECT_EQ(9, cfg.GetInt("S", "vazio", 9, f));
  EXPECT_EQ(0, cfg.GetInt("S", "letras", 9, f));
  // 70000 and -40000 fall outside -32768..32767 and raise 6.
  for (const char* k : {"grande", "negativo"}) {
    try {
      cfg.GetInt("S", k, 0, f);
      ADD_FAILURE() << k;
    } catch (const vb::Error& e) {
      EXPECT_EQ(6, e.Number());
    }
  }
}

TEST_F(ConfigIniTest, WriteStringRemovesLineBreaks) {
  Put(Ini(), "; minha config\r\n[S]\r\na=1\r\n");
  configINI cfg;
  // "\n\r" is not a CR-LF pair, so its CR and LF are each removed by the later passes.
  EXPECT_EQ(1, cfg.WriteString("S", "a", "um\r\ndois\rtres\nquatro\n\rcinco", "QUELT.INI"));
  EXPECT_EQ(1, cfg.WriteString("S", "b", "Preço", "QUELT.INI"));
  // The comment line and the order of keys are kept; "Preço" is written to the file in single-byte
  // form and read back as "Preço".
  EXPECT_EQ("; minha config\r\n[S]\r\na=umdoistresquatrocinco\r\nb=Pre\xE7o\r\n", Get(Ini()));
  EXPECT_EQ("Preço", cfg.GetStringINI("S", "B", "", 100, "QUELT.INI"));
}

// ---- The descriptor table and its reading rules ------------------------------

struct Campos {
  // Sentinel starting values, so a conversion that fails shows up as an unchanged field.
  std::string texto = "antes";
  bool sim = false;
  int16_t i16 = -7;
  int32_t i32 = -7;
  double d = -7;
  vb::Currency c = vb::Currency::FromScaled(-7);
  // Counts how many Passo steps ran.
  int passos = 0;
  // The value of i32 when the first step ran.
  int32_t i32Visto = 0;
};

class CatalogoTest : public ConfigIniTest {
 protected:
  // Runs a table against the settings file through the real profile functions.
  void Roda(Campos& c, std::span<const catalogo::Descritor<Campos>> tabela) {
    // The reader passes only the text of the profile result on to Carregar.
    profile::ClearProfileCache();
    catalogo::Carregar(c, tabela,
                       [&](const std::string& s, const std::string& k, const std::string& p,
                           int32_t maxSize) {
                         return profile::GetPrivateProfileString(s, k, p, maxSize, Ini()).text;
                       });
  }
};

// Example: "nao" with default "NAO" is yes for test N, since only the exact "NAO" is no. "NAOO"
// read with size 4 reaches the test as "NAO".
TEST_F(CatalogoTest, YesNoTests) {
  // Test N: everything but exactly "NAO" is yes. Test S: only exactly "SIM".
  struct Case {
    const char* valor;  // nullptr: no key
    const char* padrao;
    bool n, s;
  } cases[] = {
      {"SIM", "NAO", true, true},   {"NAO", "SIM", false, false}, {"sim", "NAO", true, false},
      {"nao", "NAO", true, false},  {"", "SIM", true, false},     {"X", "NAO", true, false},
      {nullptr, "SIM", true, true}, {nullptr, "NAO", false, false},
      // Read with size 4: only three characters reach the test.
      {"NAOO", "SIM", false, false}, {"SIMX", "NAO", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.valor ? c.valor : "(missing)") + " default " + c.padrao);
    Put(Ini(), std::string("[S]\r\n") + (c.valor ? std::string("k=") + c.valor : "outra=1") + "\r\n");
    const catalogo::Descritor<Campos> n[] = {catalogo::SimNaoN("S", "k", c.padrao, &Campos::sim)};
    const catalogo::Descritor<Campos> s[] = {catalogo::SimNaoS("S", "k", c.padrao, &Campos::sim)};
    Campos a, b;
    // Each field starts opposite to its expected value, so a pass proves the loader wrote it.
    a.sim = !c.n;
    b.sim = !c.s;
    Roda(a, n);
    Roda(b, s);
    EXPECT_EQ(c.n, a.sim);
    EXPECT_EQ(c.s, b.sim);
  }
}

TEST_F(CatalogoTest, NumbersInRegionalNotation) {
  Put(Ini(),
      "[N]\r\n"
      "i16=42\r\n"
      "i16meio=2,5\r\n"
      "i16grande=40000\r\n"
      "i32=-70000\r\n"
      "d=1.234,5\r\n"
      "c=12,34567\r\n"
      "letras=abc\r\n"
      "vazio=\r\n"
      "t=Balc\xE3o\r\n");
  struct Case {
    catalogo::Descritor<Campos> d;
    Campos esperado;
  };
  // A Campos with only the given member changed from its sentinel.
  auto com = [](auto campo, auto valor) {
    Campos c;
    c.*campo = valor;
    return c;
  };
  const Case cases[] = {
      {catalogo::Inteiro16("N", "i16", 3, "0", &Campos::i16), com(&Campos::i16, int16_t{42})},
      {catalogo::Inteiro16("N", "i16meio", 4, "0", &Campos::i16), com(&Campos::i16, int16_t{2})},
      {catalogo::Inteiro16("N", "falta", 3, "-1", &Campos::i16), com(&Campos::i16, int16_t{-1})},
      {catalogo::Inteiro16("N", "i16", 2, "0", &Campos::i16), com(&Campos::i16, int16_t{4})},  // size 2: "4"
      {catalogo::Inteiro32("N", "i32", 11, "0", &Campos::i32), com(&Campos::i32, int32_t{-70000})},
      {catalogo::Duplo("N", "d", 13, "0", &Campos::d), com(&Campos::d, 1234.5)},
      {catalogo::Moeda("N", "c", 12, "0", &Campos::c),
       com(&Campos::c, vb::Currency::FromScaled(123457))},  // four decimals, rounded
      {catalogo::Texto("N", "t", 100, "", &Campos::texto), com(&Campos::texto, std::string("Balcão"))},
      {catalogo::Texto("N", "falta", 100, "padrão", &Campos::texto),
       com(&Campos::texto, std::string("padrão"))},
      // Texts that do not convert leave the field as it was (-7 here, 0 at creation).
      {catalogo::Inteiro16("N", "i16grande", 6, "0", &Campos::i16), Campos{}},
      {catalogo::Inteiro16("N", "letras", 6, "0", &Campos::i16), Campos{}},
      {catalogo::Inteiro32("N", "vazio", 6, "0", &Campos::i32), Campos{}},
      {catalogo::Duplo("N", "letras", 6, "0", &Campos::d), Campos{}},
      {catalogo::Moeda("N", "letras", 6, "0", &Campos::c), Campos{}},
      {catalogo::Inteiro32("N", "falta", 100, "", &Campos::i32), Campos{}},
  };
  for (const Case& c : cases) {
    // Examples: "42" read with size 2 reaches the conversion as "4". "12,34567" becomes currency
    // scaled to four decimals, 123457.
    SCOPED_TRACE(std::string(c.d.chave) + " size " + std::to_string(c.d.maxSize));
    Campos got;
    // A span of one descriptor, so each case loads a single field.
    Roda(got, {&c.d, 1});
    EXPECT_EQ(c.esperado.texto, got.texto);
    EXPECT_EQ(c.esperado.i16, got.i16);
    EXPECT_EQ(c.esperado.i32, got.i32);
    EXPECT_EQ(c.esperado.d, got.d);
    EXPECT_EQ(c.esperado.c.Scaled(), got.c.Scaled());
  }
}

// Example for pedeNumero: missing key means the first reading gives default "1", NaoEh("1") fails,
// so the result is false. "0" passes NaoEh("1") and then NaoEh("NAO"), so the result is true.
TEST_F(CatalogoTest, DoubleReadings) {
  using catalogo::Eh;
  using catalogo::NaoEh;
  // The rule forms of the settings that older installations stored as "0"/"1".
  struct Forma {
    const char* nome;
    const char* padrao1;
    const char* padrao2;
    catalogo::Combinacao regra;
  };
  const Forma arredonda{"Arredonda", "0", "SIM", Eh("0") || Eh("SIM")};
  const Forma pedeNumero{"PedeNumero", "1", "NAO", NaoEh("1") && NaoEh("NAO")};
  const Forma modo{"Modo", "0", "SIM", Eh("1") || Eh("SIM")};
  const Forma usaVendedor{"UsaVendedor", "1", "NAO", Eh("0") || Eh("SIM")};
  const Forma situacao{"Situacao", "0", "NAO", NaoEh("0") && NaoEh("NAO")};
  struct Case {
    const Forma* forma;
    const char* valor;  // nullptr: no key
    bool esperado;
  } cases[] = {
      {&arredonda, nullptr, true},    {&arredonda, "0", true},      {&arredonda, "1", false},
      {&arredonda, "SIM", true},      {&arredonda, "NAO", false},
      {&pedeNumero, nullptr, false},  {&pedeNumero, "0", true},     {&pedeNumero, "1", false},
      {&pedeNumero, "SIM", true},     {&pedeNumero, "NAO", false},
      {&modo, nullptr, true},         {&modo, "0", false},          {&modo, "1", true},
      {&modo, "SIM", true},           {&modo, "NAO", false},
      {&usaVendedor, nullptr, false}, {&usaVendedor, "0", true},    {&usaVendedor, "1", false},
      {&usaVendedor, "SIM", true},    {&usaVendedor, "NAO", false},
      {&situacao, nullptr, false},    {&situacao, "1", true},       {&situacao, "0", false},
      {&situacao, "SIM", true},       {&situacao, "NAO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forma->nome) + " = " + (c.valor ? c.valor : "(missing)"));
    Put(Ini(), std::string("[S]\r\n") + (c.valor ? std::string("k=") + c.valor : "outra=1") + "\r\n");
    const catalogo::Descritor<Campos> t[] = {catalogo::DuasLeituras(
        "S", "k", &Campos::sim, c.forma->padrao1, c.forma->padrao2, c.forma->regra)};
    Campos got;
    // Starts opposite to the expected value, so an untouched field fails the check.
    got.sim = !c.esperado;
    Roda(got, t);
    EXPECT_EQ(c.esperado, got.sim);
  }
}

// "abc" does not convert, so i32 stays -7 when the first step records it; "b" then sets 12. The
// second step raises, yet "t" is still loaded, and passos ends at 2.
TEST_F(CatalogoTest, StepsRunInOrderAndAFailureStopsOnlyItsLine) {
  Put(Ini(), "[S]\r\na=abc\r\nb=12\r\nt=ok\r\n");
  const catalogo::Descritor<Campos> t[] = {
      catalogo::Inteiro32("S", "a", 10, "0", &Campos::i32),  // fails: stays -7
      catalogo::Passo<Campos>([](Campos& c) { c.i32Visto = c.i32, ++c.passos; }),
      catalogo::Inteiro32("S", "b", 10, "0", &Campos::i32),
      catalogo::Passo<Campos>([](Campos& c) {
        ++c.passos;
        vb::Raise(vb::kTypeMismatch);  // a failing rule does not stop the loading either
      }),
      catalogo::Texto("S", "t", 10, "", &Campos::texto),
  };
  Campos c;
  Roda(c, t);
  EXPECT_EQ(-7, c.i32Visto);
  EXPECT_EQ(12, c.i32);
  EXPECT_EQ(2, c.passos);
  EXPECT_EQ("ok", c.texto);
}

// Checks the configINI table by section, key and read size; Arredonda is read with size 3.
TEST(CatalogoConfigIni, ReceiptFieldsAreInTheTable) {
  auto tabela = configINI::Catalogo();
  auto tem = [&](std::string_view s, std::string_view k, int32_t size) {
    for (const auto& d : tabela)
      if (d.secao == s && d.chave == k && d.maxSize == size) return true;
    return false;
  };
  EXPECT_TRUE(tem("Imprime Bobina", "Impressora1", 100));
  EXPECT_TRUE(tem("Imprime Bobina", "Impressora2", 100));
  EXPECT_TRUE(tem("Nota Fiscal", "Arredonda", 3));
}

}  // namespace
}  // namespace config
