// Opening files: missing, foreign, damaged, passwords, exclusive use and the lock file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dao/dao_test_util.h"
#include "platform/dao/lockfile.h"

namespace dao {
namespace {

using testing::ErrorOf;
using testing::RawSql;
using testing::ReadAll;
using testing::TempFolder;

// Fixture for the open tests: each test gets its own temporary folder and a QUELT.MDB built
// directly through SQLite by RawSql, holding one TABELA_CONFIG row ('9.5', 3) and no password.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = tmp / "QUELT.MDB";
    RawSql(file, "CREATE TABLE TABELA_CONFIG (VERSAO TEXT(10), MINHA_UN INTEGER); INSERT INTO TABELA_CONFIG VALUES ('9.5', 3);");
  }
  // The engine is a process-wide singleton, so its Errors collection and options carry over from
  // test to test. Each test therefore reads Errors right after the failure it checks.
  DBEngine& engine = DBEngine::Instance();
  TempFolder tmp;
  std::string file;
};

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A file made by plain SQLite has no password, so a pwd in the connect text is ignored rather than
// refused. Table and field names are found regardless of case, and the INTEGER column reads back
// as int16_t.
TEST_F(EngineTest, AFileMadeWithSqliteAloneOpensWithAnyConnectText) {
  Database db = engine.OpenDatabase(file, false, false, ";pwd=qualquer");
  EXPECT_TRUE(db.TableDefs().Contains("tabela_config"));
  Recordset rs = db.OpenRecordset("SELECT VERSAO, MINHA_UN FROM TABELA_CONFIG", dbOpenSnapshot);
  EXPECT_EQ(testing::As<std::string>(rs("versao")), "9.5");
  EXPECT_EQ(testing::As<int16_t>(rs("MINHA_UN")), 3);
}

// For each bad path, three things must agree: the thrown number, the description naming the path,
// and an Errors collection holding exactly that one entry. No lock file may be left either way.
TEST_F(EngineTest, OpenFailuresCarryJetNumbersAndNameTheFile) {
  struct Case {
    std::string path;
    long number;
    std::string description;
  };
  std::string missing = tmp / "NADA.MDB";
  std::string foreign = tmp / "TEXTO.MDB";
  {
    // The text runs past 100 bytes, the size of SQLite's file header, so the whole header is
    // present but foreign. The empty file below covers the other extreme, and both must give 3343.
    std::ofstream(foreign) << "isto não é um banco de dados, é só um texto qualquer com mais de cem bytes......"
                              "..........................................................................";
  }
  std::string empty = tmp / "VAZIO.MDB";
  { std::ofstream touch(empty); }
  // A directory with a database name exists but cannot be opened as a file, so it gives 3043
  // rather than 3024 or 3343.
  std::filesystem::create_directory(tmp / "PASTA.MDB");
  // A missing parent folder gives the same 3024 text as a missing file in an existing folder.
  const Case cases[] = {
      {missing, 3024, "Não foi possível encontrar o arquivo '" + missing + "'."},
      {tmp / "sem/pasta/X.MDB", 3024, "Não foi possível encontrar o arquivo '" + (tmp / "sem/pasta/X.MDB") + "'."},
      {foreign, 3343, "Formato de banco de dados '" + foreign + "' não reconhecido."},
      {empty, 3343, "Formato de banco de dados '" + empty + "' não reconhecido."},
      {tmp / "PASTA.MDB", 3043, "Erro de disco ou de rede."},
  };
  for (const Case& c : cases) {
    try {
      engine.OpenDatabase(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), c.number) << c.path;
      EXPECT_EQ(e.Description(), c.description);
      ASSERT_EQ(engine.Errors().Count(), 1);
      EXPECT_EQ(engine.Errors()[0].Number, c.number);
      EXPECT_EQ(engine.Errors()[0].Description, c.description);
    }
    // This is checked after both the failing and the unexpectedly succeeding branch.
    EXPECT_FALSE(Exists(LockFilePath(c.path))) << "a failed open leaves no lock file";
  }
}

TEST_F(EngineTest, ADamagedDatabaseIs3049) {
  // Enough rows for several pages, then the second page overwritten.
  RawSql(file, "CREATE TABLE T (A TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
               "INSERT INTO T SELECT printf('%0100d', i) FROM n;");
  {
    // The file is opened for reading and writing without truncation, so only the overwritten bytes
    // change and the header stays valid.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 4096 is the start of the second page at SQLite's default page size. Three pages'
    // worth of filler bytes follows.
    f.seekp(4096);
    std::string junk(4096 * 3, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  // The damage may surface either on open or on the first read. ErrorOf catches both, and count(*)
  // has to walk the damaged pages.
  long number = ErrorOf([&] {
    Database db = engine.OpenDatabase(file);
    Recordset rs = db.OpenRecordset("SELECT count(*) FROM T");
  });
  EXPECT_EQ(number, 3049);
}

TEST_F(EngineTest, PasswordIsCheckedAndNeverStoredInClear) {
  std::string made = tmp / "SENHA.MDB";
  { Database db = engine.CreateDatabase(made, ";LANGID=0x0416;CP=1252;COUNTRY=0;pwd=Vendaval77"); }
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";pwd=errada"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made); }), 3031);
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";pwd=vendaval77"); }), 3031) << "case counts";
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";pwd=Vendaval77"); }), 0);
  // ReadAll scans the raw bytes of the file, so the password must not appear anywhere in it as
  // plain text.
  EXPECT_EQ(ReadAll(made).find("Vendaval77"), std::string::npos);

  // NewPassword needs the file for itself and the current password.
  {
    Database shared = engine.OpenDatabase(made, false, false, ";pwd=Vendaval77");
    // Even the right password is refused with 3621 while the file is open shared.
    EXPECT_EQ(ErrorOf([&] { shared.NewPassword("Vendaval77", "Tempesta"); }), 3621);
  }
  {
    // The second argument true opens the file exclusively, which NewPassword requires.
    Database own = engine.OpenDatabase(made, true, false, ";pwd=Vendaval77");
    // The old password is still checked when the file is held exclusively.
    EXPECT_EQ(ErrorOf([&] { own.NewPassword("errada", "Tempesta"); }), 3031);
    own.NewPassword("Vendaval77", "Tempesta");
  }
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";pwd=Vendaval77"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";PWD=Tempesta"); }), 0);
  std::string bytes = ReadAll(made);
  EXPECT_EQ(bytes.find("Tempesta"), std::string::npos);
  EXPECT_EQ(bytes.find("Vendaval77"), std::string::npos);

  // An empty new password removes it.
  { engine.OpenDatabase(made, true, false, ";pwd=Tempesta").NewPassword("Tempesta", ""); }
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(made, false, false, ";pwd=outra"); }), 0);
}

TEST_F(EngineTest, PasswordOfAFileWithoutOneMustBeEmpty) {
  Database own = engine.OpenDatabase(file, true);
  // A file without a password only accepts an empty string as the old password.
  EXPECT_EQ(ErrorOf([&] { own.NewPassword("velha", "nova"); }), 3031);
  own.NewPassword("", "nova");
  own.Close();
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file); }), 3031);
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file, false, false, ";pwd=nova"); }), 0);
}

TEST_F(EngineTest, ExclusiveUseConflictsInBothDirections) {
  {
    Database shared = engine.OpenDatabase(file);
    EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file, true); }), 3356);
    // Two shared opens of the same file coexist.
    Database second = engine.OpenDatabase(file);  // shared with shared is fine
  }
  {
    Database own = engine.OpenDatabase(file, true);
    try {
      engine.OpenDatabase(file);
      ADD_FAILURE() << "opened a file held exclusively";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), 3356);
      // The 3356 description states that the file is held exclusively.
      EXPECT_NE(e.Description().find("exclusivamente"), std::string::npos);
    }
    EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file, true); }), 3356);
  }
  // Leaving each scope destroys its Database objects and releases their hold on the file.
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file, true); }), 0) << "free again once closed";
}

TEST_F(EngineTest, LockFileLivesWhileAnyHolderHasTheFileOpen) {
  std::string ldb = tmp / "QUELT.LDB";
  // The lock file name replaces an .mdb extension, whatever its case, with .LDB. Any other
  // extension is kept with .LDB appended, and a dot in a folder name is not taken as an extension.
  EXPECT_EQ(LockFilePath(file), ldb);
  EXPECT_EQ(LockFilePath("/x/base.mdb"), "/x/base.LDB");
  EXPECT_EQ(LockFilePath("/x/base.db"), "/x/base.db.LDB");
  EXPECT_EQ(LockFilePath("/x.y/base"), "/x.y/base.LDB");
  EXPECT_FALSE(Exists(ldb));
  Database first = engine.OpenDatabase(file);
  EXPECT_TRUE(Exists(ldb));
  {
    Database second = engine.OpenDatabase(file);
    // Closing one holder must not delete the lock file while another Database still has the file
    // open.
    first.Close();
    EXPECT_TRUE(Exists(ldb)) << "the second holder still has it";
  }
  EXPECT_FALSE(Exists(ldb)) << "the last holder removes it";
}

// A child process holds the file exclusively; killed, it leaves a stale lock file.
TEST_F(EngineTest, LockOfALiveProcessHoldsAndAStaleOneIsTakenOver) {
  // The pipe makes the parent wait until the child really holds the file exclusively.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, so it never returns into the test framework. Exit code 1 means the
  // open failed and 2 means the pipe write failed.
  if (child == 0) {
    close(ready[0]);
    try {
      Database held = DBEngine::Instance().OpenDatabase(file, true);
      char ok = 'k';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      // pause() blocks until a signal arrives. The parent sends SIGKILL, so the child never runs
      // its destructors.
      pause();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  close(ready[1]);
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  std::string ldb = LockFilePath(file);
  EXPECT_TRUE(Exists(ldb));
  try {
    engine.OpenDatabase(file);
    ADD_FAILURE() << "opened a file a live process holds";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 3356);
    // The lock file records the holder's host name. The child runs on this same machine, so its
    // name must appear in the description. Passing size - 1 to gethostname keeps the zeroed last
    // byte as a terminator.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_NE(e.Description().find(std::string("na máquina '") + host + "'"), std::string::npos)
        << "the holder's machine, read from the lock file: " << e.Description();
  }

  kill(child, SIGKILL);
  int status = 0;
  // Reaping the child ensures the process no longer exists when the stale lock file is examined.
  waitpid(child, &status, 0);
  EXPECT_TRUE(Exists(ldb)) << "a crashed process leaves its lock file";
  {
    // Taking over a stale lock keeps the lock file, and this holder removes it when it closes.
    Database db = engine.OpenDatabase(file, true);  // stale: no holder, taken over
    EXPECT_TRUE(Exists(ldb));
  }
  EXPECT_FALSE(Exists(ldb));
}

TEST_F(EngineTest, ClosingTheDatabaseClosesItsRecordsets) {
  Database db = engine.OpenDatabase(file);
  Recordset rs = db.OpenRecordset("TABELA_CONFIG");
  EXPECT_FALSE(rs.Eof());
  // Closing the database invalidates its open recordsets (3420 on any further use), and both calls
  // below then fail.
  db.Close();
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3420);
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("TABELA_CONFIG"); }), 3420);
  EXPECT_FALSE(Exists(LockFilePath(file)));
}

TEST_F(EngineTest, ReadOnlyOpenRefusesChanges) {
  // The third argument true opens the file read-only. Both SQL commands and recordset edits then
  // raise 3027.
  Database db = engine.OpenDatabase(file, false, true);
  EXPECT_FALSE(db.Updatable());
  EXPECT_EQ(ErrorOf([&] { db.Execute("UPDATE TABELA_CONFIG SET MINHA_UN = 4", dbFailOnError); }), 3027);
  Recordset rs = db.OpenRecordset("TABELA_CONFIG", dbOpenTable);
  EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), 3027);
}

TEST_F(EngineTest, SetOptionAcceptsTheDataLayersOptions) {
  // These two option numbers are accepted without error and leave the busy timeout at 1000 ms.
  engine.SetOption(dbMaxLocksPerFile, 120000);
  engine.SetOption(dbMaxBufferSize, 60000);
  EXPECT_EQ(engine.BusyTimeoutMs(), 1000);
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(file); }), 0);
}

}  // namespace
}  // namespace dao
