// Error reporting: a message box naming the failing routine, and one entry in
// the error log "LOGs/Log_Err.txt" under the installation folder.
//
// Two variants exist. The main one (mod_TratamentoErro) adds the database
// layer's server messages to the text, checks the log's size once per run and
// separates entries by an empty line. The host's own copy (used by the output
// devices and the component host) does neither. Both remove every secret
// before a text reaches a box or a log.
//
// Neither lets a failure reach its caller: a failure inside shows its own box
// and the caller goes on.
#pragma once

#include <functional>
#include <string>

namespace support {

// Size from which the main writer starts a new log at the first entry of a run.
inline constexpr double kLimiteLogMB = 75.0;

// Reports one error. sMsgErrDescription is "Ocorreu o erro N - description"
// by convention; on return it holds the text with the database layer's server
// messages appended. sModuloRotina names the routine ("Classe.Procedimento").
void Sub_MsgErr_GravaLog(std::string& sMsgErrDescription, const std::string& sModuloRotina);
inline void Sub_MsgErr_GravaLog(const std::string& sMsgErrDescription, const std::string& sModuloRotina) {
  std::string s = sMsgErrDescription;
  Sub_MsgErr_GravaLog(s, sModuloRotina);
}

// Adds one entry to the log "Log_" + sNomeLog + ".txt". bComDataHora puts the
// time stamp in front; bNovaDataHora takes a new stamp even when one is pending.
void sub_Grava_Log(const std::string& sNomeLog, const std::string& sTexto, bool bComDataHora,
                   bool bNovaDataHora);

// Switched off: returns at once and writes nothing.
void sub_Grava_Log_CurDir(const std::string& sNomeLog, const std::string& sTexto);

// The host's variant of the reporter (Trelmax.Sub_MsgErr_GravaLog) and its writer.
void Host_Sub_MsgErr_GravaLog(const std::string& sMsgErrDescription, const std::string& sModuloRotina);
void pGravaLogHost(const std::string& sNomeLog, const std::string& sTexto, bool bComDataHora,
                   bool bNovaDataHora);

// The database layer's list of server messages (Func_Get_Error_DAO), installed
// by the data layer when it is created. While a report is being made the
// reporter does not ask again, so a failure inside the provider that reports
// itself cannot lead to reports without end.
void DefinirMensagensServidor(std::function<std::string()> provider);

// The log file the main writer uses for a log name (folder made on demand).
std::string CaminhoLog(const std::string& sNomeLog);

// Per-run state, for tests: forget the pending stamp and the size check.
void ReiniciarEstadoLog();

}  // namespace support
