/*
 * Runs one receipt job. Executar answers --help and --version; otherwise it rejoins the words into
 * one argument, runs Form_Activate and then always runs Form_Unload, turning an end request, a
 * run-time error or a standard exception into an exit status. Form_Activate parses the argument
 * into the global job state and loads the company profile. It then calls the steps held in one
 * process-wide Etapas table: open the database, try the PDO companion, and print, with a second
 * pass for clipboard output. Reaching the steps through EtapasDoTrabalho lets tests replace them.
 */
#include "app/imprime_orcamento.h"

#include <cstdio>
#include <iostream>

#include "app/linha_comando.h"
#include "app/perfil.h"
#include "config/config_base.h"
#include "config/config_ini.h"
#include "data/camada_base_dados.h"
#include "output/class_printer.h"
#include "output/destino_pdf_servicos.h"
#include "receipt/comprovante.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/estado.h"
#include "support/tratamento_erro.h"
#include "vb/error.h"
#include "vb/strings.h"

#ifndef QUELT_VERSION
#define QUELT_VERSION "0.0.0"
#endif

namespace app {

using namespace support;

namespace {

Etapas EtapasPadrao() {
  Etapas e;
  e.abrirBanco = data::AbrirBancoDoTrabalho;
  e.abrirBancoPDO = data::AbrirBancoPDO;
  // The PDF services are installed inside the print step, so this runs before each pass, the
  // second clipboard pass included.
  e.impressao = [](bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY) {
    output::InstalarServicosPDF();
    return receipt::pImpressaoComprovanteOrcamento(bImagem, bClipBoard, iContPagina, Top_CurrentY);
  };
  e.novaSaida = [] { output::NovaClassPrinter(); };
  e.liberar = [] {
    config::LiberarConfigBASE();
    data::LiberarCamada();
  };
  return e;
}

const char* kUso =
    "Uso: ImprimeOrcamento 'BANCO;LINK;IMPRESSORA;[REIMPRESSAO;[DESTINO;]]'\n"
    "\n"
    "Imprime o comprovante de um orçamento, pedido ou pré-venda.\n"
    "  BANCO       caminho da base de dados da suíte (QUELT.MDB)\n"
    "  LINK        número (LINK) do documento\n"
    "  IMPRESSORA  1 = impressora de Imprime Bobina/Impressora1, outro = Impressora2\n"
    "  REIMPRESSAO 0 = primeira impressão (padrão), outro número ou True = reimpressão\n"
    "  DESTINO     vazio = impressora; PDF = salvar como PDF (pergunta onde);\n"
    "              PDF:arquivo.pdf = salvar sem perguntar; CLIPBOARD = área de transferência\n"
    "\n"
    "Saída: 0 comprovante produzido, 1 interrompido com mensagem, 2 argumento inválido.\n";

}  // namespace

// Function-local static built on first call and shared by every caller, so a member replaced here
// is the one Form_Activate and pVerificaBancoPDO call.
Etapas& EtapasDoTrabalho() {
  static Etapas etapas = EtapasPadrao();
  return etapas;
}

// Returns false only when QUELT_DESENVOLVIMENTO is exactly "1"; unset or any other value counts as
// the built program.
bool fCompilado() {
  auto d = sys::GetEnv("QUELT_DESENVOLVIMENTO");
  return !(d && *d == "1");
}

// Worked example: "/dados/QUELT.MDB" has 16 characters, Left keeps 7, "/dados/", and the companion
// becomes "/dados/PDO.MDB". An absent file leaves gUsaBancoPDO false silently. A failed open shows
// a critical box and ends the job with kExitStopped.
void pVerificaBancoPDO() {
  gUsaBancoPDO = false;
  // The suite database's own file name is "QUELT.MDB": 9 characters.
  long n = vb::Len(gCaminhoBanco);
  gCaminhoBancoPDO = (n > 9 ? vb::Left(gCaminhoBanco, n - 9) : std::string()) + "PDO.MDB";
  if (!support::fExisteArquivo(gCaminhoBancoPDO)) return;
  try {
    EtapasDoTrabalho().abrirBancoPDO(gCaminhoBancoPDO);
    gUsaBancoPDO = true;
  } catch (const vb::Error& e) {
    ui::MsgBox("Ocorreu o erro" + std::to_string(e.Number()) + " e a base de dados " + gCaminhoBancoPDO +
                   " não poderá ser utilizada.",
               ui::vbCritical, ui::AppTitle());
    vb::End(vb::kExitStopped);
  }
}

int Form_Activate(const std::string& argumentoRecebido) {
  std::string argumento = argumentoRecebido;
  // In development the received argument is replaced by the setting, or by a default with link 1
  // and printer 1 when the setting is unset.
  if (!fCompilado())
    argumento = sys::GetEnv("QUELT_ARGUMENTO_DESENVOLVIMENTO").value_or("QUELT.MDB;1;1;");

  ResultadoLeitura lido = LerArgumento(argumento);
  // A refused argument returns without any message; Executar still unloads.
  if (!lido.argumentos) return vb::kExitBadArgument;
  const Argumentos& a = *lido.argumentos;
  gCaminhoBanco = a.caminhoBanco;
  gLink = a.link;
  gImpressora = a.impressora;
  gReimpressao = a.reimpressao;
  gDestino = a.destino;

  config::SetNomeArquivoINI("QUELT.INI");

  ui::StatusWindow janela;
  ui::Current().ShowStatus(janela);

  // The profile comes from its own file, so it is loaded before the database
  // opens: the data layer takes this workstation's number from it.
  CarregarPerfilEmpresa(gCaminhoBanco);
  // A function is passed, not a value, so the data layer reads Maquina each time it asks.
  data::DefinirFonteMaquina([] { return support::PerfilEmpresa.Maquina; });

  Etapas& etapas = EtapasDoTrabalho();
  etapas.abrirBanco(gCaminhoBanco);
  pVerificaBancoPDO();

  ui::Current().ShowStatus(janela);  // to the front, repainted
  ui::DoEvents();

  int iContPagina = 0;
  double Top_CurrentY = 0;
  // A clipboard destination turns image mode on for the first pass. Both flags are passed by
  // reference, and the pass reports its page count in iContPagina.
  bool bImagem = DestinoClipboard(gDestino);
  bool bClipBoard = bImagem;
  bool produzido = etapas.impressao(bImagem, bClipBoard, iContPagina, Top_CurrentY);

  // The flags are set back on before the case is chosen. With 0 pages the job stops without a
  // second pass. With 1 page only the counter is reset. With 3 pages the destination becomes "PDF"
  // and image mode goes off, while the clipboard stays on, so the second pass saves a PDF.
  if (bImagem) {
    bImagem = true;
    bClipBoard = true;
    if (iContPagina == 0) return vb::kExitStopped;
    if (iContPagina == 1) {
      // Fits one picture: a second image pass crops it onto the clipboard.
      iContPagina = 0;
    } else {
      // Two or more pages: a PDF saved without asking, its path on the clipboard.
      iContPagina = 0;
      gDestino = "PDF";
      bImagem = false;
    }
    // A fresh output object is made before the second pass runs.
    etapas.novaSaida();
    produzido = etapas.impressao(bImagem, bClipBoard, iContPagina, Top_CurrentY);
  }
  // The status comes from the last pass only.
  return produzido ? vb::kExitProduced : vb::kExitStopped;
}

// Each part has its own try, so a failing liberar still lets the status window be hidden.
void Form_Unload() {
  try {
    EtapasDoTrabalho().liberar();
  } catch (...) {
    // Errors are ignored while unloading.
  }
  try {
    ui::Current().HideStatus();
  } catch (...) {
  }
}

int Executar(const std::vector<std::string>& argumentos) {
  // --help, -h and --version are recognised only as the sole word on the line.
  if (argumentos.size() == 1 && (argumentos[0] == "--help" || argumentos[0] == "-h")) {
    std::fputs(kUso, stdout);
    return 0;
  }
  if (argumentos.size() == 1 && argumentos[0] == "--version") {
    std::printf("ImprimeOrcamento %s\n", QUELT_VERSION);
    return 0;
  }
  int status;
  try {
    // A vb::End from any layer carries its own status. Other run-time errors are logged with their
    // number and description and give kExitStopped, and a standard exception is logged as error
    // 51.
    status = Form_Activate(JuntarArgumentos(argumentos));
  } catch (const vb::EndProgram& fim) {
    status = fim.exitStatus;
  } catch (const vb::Error& e) {
    // Every layer reports its own failures; one that still gets here is
    // reported like any other rather than crashing the program.
    support::Sub_MsgErr_GravaLog("Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description(),
                                 "ImprimeOrcamento.Form_Activate");
    status = vb::kExitStopped;
  } catch (const std::exception& e) {
    support::Sub_MsgErr_GravaLog(std::string("Ocorreu o erro 51 - ") + e.what(), "ImprimeOrcamento.Form_Activate");
    status = vb::kExitStopped;
  }
  // Unload runs after every outcome caught above, a refused argument included.
  Form_Unload();
  return status;
}

}  // namespace app
