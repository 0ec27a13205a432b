#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile/ini_document.h"
#include "vb/strings.h"

namespace profile {
namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/profile_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/QUELT.INI";
    ClearProfileCache();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Files are written and read back as raw bytes: what is on disk is the test.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string Read(const std::string& section, const std::string& key, const std::string& def = "<d>",
                   uint32_t size = 100) {
    return GetPrivateProfileString(section, key, def, size, path_).text;
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  std::string dir_, path_;
};

// The file every reading case below runs against. Windows-1252 bytes: \xE7 is
// "ç", \xE3 "ã", \xC1 "Á".
const char kSample[] =
    "; settings of this machine\r\n"
    "orphan=before any section\r\n"
    "[Imprime Bobina]\r\n"
    "Impressora1=EPSON TM-T20\r\n"
    "  Impressora2  =   Caixa 2   \r\n"
    "Vazia=\r\n"
    "Branca=    \r\n"
    "SemIgual\r\n"
    ";Comentada=1\r\n"
    "Aspas=\"  entre aspas  \"\r\n"
    "Simples='x'\r\n"
    "Misturadas=\"x'\r\n"
    "UmaAspa=\"\r\n"
    "DuasAspas=\"\"\r\n"
    "Dupla=primeira\r\n"
    "DUPLA=segunda\r\n"
    "Longa=0123456789\r\n"
    "OPER_PermitePDO_So_Pre =SIM\r\n"
    "\r\n"
    "  [ Opera\xE7\xE3o ]  \n"
    "Conex\xE3o_Hor\xE1rio=5\n"
    "Pre\xE7o=R$ 1,50\n"
    "[imprime bobina]\n"
    "Oculta=later duplicate section\n"
    "[Nota Fiscal]\n"
    "Arredonda=1";  // last line without an end

TEST_F(ProfileTest, ReadsAsThePlatformDoes) {
  Put(path_, kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    uint32_t size;
    const char* text;
    uint32_t count;
  } cases[] = {
      {"Imprime Bobina", "Impressora1", "<d>", 100, "EPSON TM-T20", 12},
      {"IMPRIME BOBINA", "impressora1", "<d>", 100, "EPSON TM-T20", 12},   // letter case
      {"  Imprime Bobina ", " Impressora1  ", "<d>", 100, "EPSON TM-T20", 12},  // blanks in names
      {"Imprime Bobina", "Impressora2", "<d>", 100, "Caixa 2", 7},          // blanks in the file
      {"Imprime Bobina", "Vazia", "<d>", 100, "", 0},                       // empty, not missing
      {"Imprime Bobina", "Branca", "<d>", 100, "", 0},
      {"Imprime Bobina", "Ausente", "<d>", 100, "<d>", 3},                  // missing key
      {"Sem Secao", "Impressora1", "<d>", 100, "<d>", 3},                   // missing section
      {"Imprime Bobina", "SemIgual", "<d>", 100, "<d>", 3},                 // no "=": not a key
      {"Imprime Bobina", ";Comentada", "<d>", 100, "<d>", 3},              // comment
      {"", "orphan", "<d>", 100, "<d>", 3},                                // before any section
      {"Imprime Bobina", "Aspas", "<d>", 100, "  entre aspas  ", 15},       // one pair of quotes
      {"Imprime Bobina", "Simples", "<d>", 100, "x", 1},
      {"Imprime Bobina", "Misturadas", "<d>", 100, "\"x'", 3},              // quotes must match
      {"Imprime Bobina", "UmaAspa", "<d>", 100, "\"", 1},
      {"Imprime Bobina", "DuasAspas", "<d>", 100, "", 0},
      {"Imprime Bobina", "dupla", "<d>", 100, "primeira", 8},               // first key wins
      {"Imprime Bobina", "Oculta", "<d>", 100, "<d>", 3},                   // first section wins
      {"Imprime Bobina", "OPER_PermitePDO_So_Pre ", "<d>", 100, "SIM", 3},  // trailing blank
      {"OPERAÇÃO", "CONEXÃO_HORÁRIO", "<d>", 100, "5", 1},                  // accented letters
      {"operação", "preço", "<d>", 100, "R$ 1,50", 7},
      {"Nota Fiscal", "Arredonda", "<d>", 100, "1", 1},                     // last line, no end
      // Truncation to nSize - 1: large enough, exactly fitting, too small.
      {"Imprime Bobina", "Longa", "<d>", 11, "0123456789", 10},
      {"Imprime Bobina", "Longa", "<d>", 10, "012345678", 9},
      {"Imprime Bobina", "Longa", "<d>", 4, "012", 3},
      {"Imprime Bobina", "Longa", "<d>", 1, "", 0},
      {"Imprime Bobina", "Longa", "<d>", 0, "", 0},
      {"Imprime Bobina", "Aspas", "<d>", 6, "  ent", 5},                    // quotes go first
      // The default: cut to size, trailing blanks dropped but never its first character.
      {"Imprime Bobina", "Ausente", "SIM", 3, "SI", 2},
      {"Imprime Bobina", "Ausente", "abc   ", 100, "abc", 3},
      {"Imprime Bobina", "Ausente", " ", 42, " ", 1},
      {"Imprime Bobina", "Ausente", "   ", 42, " ", 1},
      {"Imprime Bobina", "Ausente", "  a", 42, "  a", 3},
      {"Imprime Bobina", "Ausente", "", 42, "", 0},
      {"Imprime Bobina", "Ausente", "Preço", 100, "Preço", 5},  // counted in ANSI characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " size " + std::to_string(c.size));
    ProfileString r{"planted", 0xCCCCCCCCu};
    r = GetPrivateProfileString(c.section, c.key, c.def, c.size, path_);
    EXPECT_EQ(c.text, r.text);
    EXPECT_EQ(c.count, r.count);
  }
}

TEST_F(ProfileTest, MissingFileOrFolderGivesTheDefault) {
  EXPECT_EQ("padrão", Read("Imprime Bobina", "Impressora1", "padrão"));
  EXPECT_EQ("x", GetPrivateProfileString("S", "K", "x", 10, dir_ + "/nada/QUELT.INI").text);
  EXPECT_EQ("x", GetPrivateProfileString("S", "K", "x", 10, dir_).text);  // a folder
  EXPECT_EQ(7u, GetPrivateProfileInt("S", "K", 7, path_));
  EXPECT_EQ(0u, FilesInDir());  // reading never creates anything
}

TEST_F(ProfileTest, IntConformance) {
  // Each value is written with WritePrivateProfileString and read back, as the
  // platform's own conformance table does it.
  struct Case {
    const char* value;  // nullptr: key not written
    int32_t def;
    uint32_t result;
  } cases[] = {
      {nullptr, -1, 4294967295u},
      {nullptr, 1, 1},
      {"-1", 1, 4294967295u},
      {"1", -1, 1},
      {"+1", -1, 1},
      {"4294967296", -1, 0},
      {"4294967297", 1, 1},
      {"-4294967297", 1, 4294967295u},
      {"42A94967297", -1, 42},
      {"B4294967297", -1, 0},
      {"abc", 9, 0},       // present but no digits: 0, not the default
      {"", 9, 9},          // empty reads as not found
      {"   ", 9, 9},
      {"  17  ", 9, 17},
      {"\"23\"", 9, 23},   // quotes go before the number is read
      {"0x1F", 9, 31},
      {"0o17", 9, 15},
      {"0b101", 9, 5},
      {"0x", 9, 0},
      {"-0x10", 9, 4294967280u},
      {"08", 9, 8},
      {"1.5", 9, 1},
      {"- 3", 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    fs::remove(path_);
    if (c.value) {
      ASSERT_TRUE(WritePrivateProfileString("Test", "ProfileInt", c.value, path_));
    }
    EXPECT_EQ(c.result, GetPrivateProfileInt("Test", "ProfileInt", c.def, path_));
    EXPECT_EQ(c.result, GetPrivateProfileInt("TEST", "profileint", c.def, path_));
  }
}

TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsEveryOtherByte) {
  Put(path_, kSample);
  ASSERT_TRUE(WritePrivateProfileString("imprime bobina", "IMPRESSORA2", "Balcão", path_));
  ASSERT_TRUE(WritePrivateProfileString("Imprime Bobina", "Vazia", "agora", path_));
  ASSERT_TRUE(WritePrivateProfileString("Nota Fiscal", "Arredonda", "SIM", path_));
  ASSERT_TRUE(WritePrivateProfileString("Imprime Bobina", "Dupla", "nova", path_));
  std::string expected = kSample;
  auto swap = [&](const std::string& from, const std::string& to) {
    size_t p = expected.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    expected.replace(p, from.size(), to);
  };
  // The value follows the "="; the name as spelled, its blanks and the line end stay.
  swap("  Impressora2  =   Caixa 2   \r\n", "  Impressora2  =Balc\xE3o\r\n");
  swap("Vazia=\r\n", "Vazia=agora\r\n");
  swap("Arredonda=1", "Arredonda=SIM");
  swap("Dupla=primeira", "Dupla=nova");  // the first of the duplicates, the one read
  EXPECT_EQ(expected, Get(path_));
  EXPECT_EQ("Balcão", Read("Imprime Bobina", "Impressora2"));
  EXPECT_EQ("segunda", expected.substr(expected.find("DUPLA=") + 6, 7));
  EXPECT_EQ(1u, FilesInDir());  // no temporary file left behind
}

TEST_F(ProfileTest, WriteAddsKeysAndSections) {
  const std::string before =
      "[A]\n"
      "k1=1\n"
      "; about B\n"
      "\n"
      "[B]\n"
      "x=1\n"
      "odd line\n";
  Put(path_, before);
  ASSERT_TRUE(WritePrivateProfileString("A", "k2", "2", path_));    // after the last key of A
  ASSERT_TRUE(WritePrivateProfileString("B", "y", "", path_));      // after x, before the odd line
  ASSERT_TRUE(WritePrivateProfileString("Novo", "z", "3", path_));  // a new section at the end
  EXPECT_EQ(
      "[A]\n"
      "k1=1\n"
      "k2=2\r\n"
      "; about B\n"
      "\n"
      "[B]\n"
      "x=1\n"
      "y=\r\n"
      "odd line\n"
      "\r\n"
      "[Novo]\r\n"
      "z=3\r\n",
      Get(path_));
  EXPECT_EQ("", Read("B", "y"));
}

TEST_F(ProfileTest, WriteCreatesTheFileAndEndsAnUnfinishedLastLine) {
  ASSERT_TRUE(WritePrivateProfileString("Imprime Bobina", "Impressora1", "PDF", path_));
  EXPECT_EQ("[Imprime Bobina]\r\nImpressora1=PDF\r\n", Get(path_));

  Put(path_, "[S]\nk=v");  // no end on the last line
  ASSERT_TRUE(WritePrivateProfileString("S", "n", "w", path_));
  EXPECT_EQ("[S]\nk=v\r\nn=w\r\n", Get(path_));

  Put(path_, "[S]\nk=v");
  ASSERT_TRUE(WritePrivateProfileString("T", "n", "w", path_));
  EXPECT_EQ("[S]\nk=v\r\n\r\n[T]\r\nn=w\r\n", Get(path_));

  Put(path_, "[S]\n");  // a section without keys: the key goes right under its name
  ASSERT_TRUE(WritePrivateProfileString("S", "n", "w", path_));
  EXPECT_EQ("[S]\nn=w\r\n", Get(path_));
}

TEST_F(ProfileTest, WriteStoresWindows1252) {
  ASSERT_TRUE(WritePrivateProfileString("Operação", "Conexão_Horário", "Preço € ✓", path_));
  EXPECT_EQ("[Opera\xE7\xE3o]\r\nConex\xE3o_Hor\xE1rio=Pre\xE7o \x80 ?\r\n", Get(path_));
  ClearProfileCache();  // read it back from disk, not from the kept copy
  EXPECT_EQ("Preço € ?", Read("OPERAÇÃO", "CONEXÃO_HORÁRIO"));
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAlone) {
  Put(path_, kSample);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "two\r\nlines", path_));
  EXPECT_FALSE(WritePrivateProfileString("S", "k=x", "v", path_));
  EXPECT_FALSE(WritePrivateProfileString("S", ";k", "v", path_));
  EXPECT_FALSE(WritePrivateProfileString("S", "[k", "v", path_));
  EXPECT_FALSE(WritePrivateProfileString("S]", "k", "v", path_));
  EXPECT_FALSE(WritePrivateProfileString("  ", "k", "v", path_));
  EXPECT_FALSE(WritePrivateProfileString("S", "", "v", path_));
  EXPECT_EQ(kSample, Get(path_));

  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir_ + "/missing/QUELT.INI"));
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir_));  // a folder
  EXPECT_EQ(1u, FilesInDir());
}

TEST_F(ProfileTest, InterruptedWriteKeepsTheOriginal) {
  Put(path_, kSample);
  EXPECT_EQ("EPSON TM-T20", Read("Imprime Bobina", "Impressora1"));  // now kept in memory
  for (std::string failing : {"write", "sync", "rename"}) {
    SCOPED_TRACE(failing);
    SetWriteFaultForTesting([&](std::string_view step) { return step != failing; });
    EXPECT_FALSE(WritePrivateProfileString("Imprime Bobina", "Impressora1", "X", path_));
    SetWriteFaultForTesting(nullptr);
    EXPECT_EQ(kSample, Get(path_));
    EXPECT_EQ(1u, FilesInDir());  // the temporary file is gone too
    EXPECT_EQ("EPSON TM-T20", Read("Imprime Bobina", "Impressora1"));
  }
  EXPECT_TRUE(WritePrivateProfileString("Imprime Bobina", "Impressora1", "X", path_));
  EXPECT_EQ("X", Read("Imprime Bobina", "Impressora1"));
}

TEST_F(ProfileTest, ReadOnlyFolderRefusesTheWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Put(path_, kSample);
  ASSERT_EQ(0, chmod(dir_.c_str(), 0555));
  EXPECT_FALSE(WritePrivateProfileString("Imprime Bobina", "Impressora1", "X", path_));
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(kSample, Get(path_));
  EXPECT_EQ(1u, FilesInDir());
}

TEST_F(ProfileTest, WriteKeepsPermissionsAndSymbolicLinks) {
  const std::string real = dir_ + "/real.ini";
  Put(real, "[S]\r\nk=1\r\n");
  ASSERT_EQ(0, chmod(real.c_str(), 0600));
  ASSERT_EQ(0, symlink(real.c_str(), path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", path_));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ("[S]\r\nk=2\r\n", Get(real));
  struct stat st;
  ASSERT_EQ(0, stat(real.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
}

TEST_F(ProfileTest, ReadsSeeChangesMadeByOthers) {
  Put(path_, "[S]\r\nk=1\r\n");
  EXPECT_EQ("1", Read("S", "k"));
  // Same size, rewritten in place: the time stamp tells.
  Put(path_, "[S]\r\nk=2\r\n");
  struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path_.c_str(), later, 0));
  EXPECT_EQ("2", Read("S", "k"));
  // Replaced by another file (another program's own safe write).
  Put(dir_ + "/other", "[S]\r\nk=3\r\n");
  fs::rename(dir_ + "/other", path_);
  EXPECT_EQ("3", Read("S", "k"));
  // Our own write is seen at once, and so is a removal.
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "4", path_));
  EXPECT_EQ("4", Read("S", "k"));
  fs::remove(path_);
  EXPECT_EQ("<d>", Read("S", "k"));
}

TEST_F(ProfileTest, EveryByteOfTheCodePageSurvivesAWrite) {
  // Files other programs wrote may hold any byte; a read and a write of
  // another key must give each one back as it was.
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r') all += static_cast<char>(b);
  const std::string file = "[S]\r\nv=<" + all + ">\r\n";
  Put(path_, file);
  const std::string v = Read("S", "v", "", 1000);
  ASSERT_TRUE(WritePrivateProfileString("S", "w", v, path_));
  EXPECT_EQ(file + "w=<" + all + ">\r\n", Get(path_));
}

TEST_F(ProfileTest, ABatchChecksTheFileOnce) {
  Put(path_, "[S]\r\nk=1\r\n");
  {
    ProfileBatch batch;
    EXPECT_EQ("1", Read("S", "k"));
    Put(dir_ + "/other", "[S]\r\nk=2\r\n");
    fs::rename(dir_ + "/other", path_);
    EXPECT_EQ("1", Read("S", "k"));  // not looked at again inside the batch
    ASSERT_TRUE(WritePrivateProfileString("S", "n", "3", path_));  // a write always looks
    EXPECT_EQ("2", Read("S", "k"));
    EXPECT_EQ("3", Read("S", "n"));
    EXPECT_EQ("<d>", Read("S", "x"));
    fs::remove(path_);
    EXPECT_EQ("3", Read("S", "n"));
  }
  EXPECT_EQ("<d>", Read("S", "n"));  // checked again once the batch is over
  {
    ProfileBatch batch;  // a missing file is remembered as missing, too
    EXPECT_EQ("<d>", Read("S", "k"));
    Put(path_, "[S]\r\nk=4\r\n");
    EXPECT_EQ("<d>", Read("S", "k"));
  }
  EXPECT_EQ("4", Read("S", "k"));
}

TEST(IniDocumentTest, KeysListsWhatFindReaches) {
  IniDocument d(kSample);
  auto keys = d.Keys();
  ASSERT_FALSE(keys.empty());
  for (const auto& [s, k] : keys) EXPECT_TRUE(d.Find(s, k).has_value()) << s << "/" << k;
  size_t duplicates = 0;
  for (const auto& [s, k] : keys) duplicates += FoldAnsi(k) == "dupla";
  EXPECT_EQ(1u, duplicates);
  EXPECT_EQ(15u, keys.size());
}

TEST(IniDocumentTest, WritingTheSameValueAgainChangesNothing) {
  // Values a reader sees trimmed or unquoted must still give the same line twice.
  for (const char* v : {"x", " x", "x\t", "\"q\"", "", "  ", "\x0bI"}) {
    SCOPED_TRACE(v);
    IniDocument d("[S]\r\nk = old \r\nz=1\r\n");
    ASSERT_TRUE(d.Set("S", "k", v));
    const std::string once = d.Bytes();
    ASSERT_TRUE(d.Set("s", "K", v));
    EXPECT_EQ(once, d.Bytes());
    EXPECT_EQ("[S]\r\nk =" + std::string(v) + "\r\nz=1\r\n", once);
  }
}

}  // namespace
}  // namespace profile
