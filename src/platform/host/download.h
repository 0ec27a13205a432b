// Downloading component files from the suite's server.
//
// Only HTTPS with the server's certificate and name verified, and a file is
// accepted only when its SHA-256 matches the checksum published next to it on
// the same server (the file's URL followed by ".sha256", in the form sha256sum
// writes: 64 hexadecimal digits, then anything). The file is written beside
// its destination under a temporary name and renamed into place only after the
// checksum matched, so a failed or tampered download never replaces a good
// file.
//
// Environment:
//   QUELT_DOWNLOAD_SERVER  the server's base URL      [https://download.quelt.com.br]
//   QUELT_CA_FILE          a file of trusted CA certificates, used instead of
//                          the system's (tests point it at their own CA)
#pragma once

#include <string>

namespace host {

// The server's base URL, without a trailing "/".
std::string ServidorDownload();

// Downloads sSourceUrl to sLocalFile as described above. True when the file was
// downloaded, verified and put in place; false otherwise (not HTTPS, server or
// certificate refused, not found, checksum missing or different, local file
// not writable). Never raises. Failures are not reported to the user; the
// reason is kept for the caller (UltimoErroDownload).
bool BaixarArquivoVerificado(const std::string& sSourceUrl, const std::string& sLocalFile);

// Why the last download of this thread failed ("" after a success).
const std::string& UltimoErroDownload();

}  // namespace host
