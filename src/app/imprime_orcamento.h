// The startup form ImprimeOrcamento: the whole job, from the command line to
// the end of the program.
//
// The form calls the database open, the companion check and the receipt pass
// through Etapas, so that each layer plugs its step in when it is linked and
// tests can watch the order of the steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

struct Etapas {
  // BASE_Definir on the suite database. Reports its own failures and ends the
  // program (vb::End) when the database cannot be opened.
  std::function<void(const std::string& caminhoBanco)> abrirBanco;
  // Opens the companion database directly through the engine (not exclusive,
  // not read-only, with the suite's password) and closes it; raises vb::Error.
  std::function<void(const std::string& caminhoPDO)> abrirBancoPDO;
  // pImpressaoComprovanteOrcamento: leaves in iContPagina the pages it needed
  // (0 when it stopped before printing) and in Top_CurrentY where the content
  // of the last copy ended. Returns true when the receipt reached its
  // destination (job ended, file saved, clipboard filled).
  std::function<bool(bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY)> impressao;
  // Replaces the shared output facade by a fresh instance.
  std::function<void()> novaSaida;
  // Form_Unload: releases the data layer and the database-held settings.
  std::function<void()> liberar;
};

// The steps in use; layers replace the defaults when they are linked in.
Etapas& EtapasDoTrabalho();

// True in a delivered program. False only in the development setting
// (QUELT_DESENVOLVIMENTO=1), where the command line is replaced by the
// development argument (QUELT_ARGUMENTO_DESENVOLVIMENTO, by default
// "QUELT.MDB;1;1;" in the working folder).
bool fCompilado();

// The PDO companion database: "PDO.MDB" beside the suite database. Sets
// gCaminhoBancoPDO and gUsaBancoPDO; ends the program (status 1) with a
// message when the file exists but does not open.
void pVerificaBancoPDO();

// The whole job for one command line. Returns the exit status:
//   0 the receipt was produced (printed, saved or put on the clipboard),
//   1 the job stopped after a message (database, document, cancelled print),
//   2 the argument was not understood (nothing is shown).
// vb::End raised by any layer ends the job with its status.
int Form_Activate(const std::string& argumento);

// Releases the data layer and the database-held settings; errors ignored.
void Form_Unload();

// main(): --help, --version, then Form_Activate on the joined arguments,
// always followed by Form_Unload.
int Executar(const std::vector<std::string>& argumentos);

}  // namespace app
