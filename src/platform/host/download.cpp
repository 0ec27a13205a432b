/*
 * Downloads a component file over HTTPS and replaces the local file only when the download's
 * SHA-256 matches the checksum published at the same URL with ".sha256" added. libcurl is opened
 * on first use and its functions are resolved once into CurlApi. Baixar sets up one transfer that
 * writes through Escrever into a Destino, which is either a capped memory buffer or a file
 * descriptor whose bytes are hashed as they are written. BaixarArquivoVerificado fetches and
 * parses the checksum, downloads into a temporary file beside the target, syncs and closes it,
 * compares the digest and renames it over the target. Each failure returns false and leaves its
 * reason in a per-thread string that UltimoErroDownload reads.
 */
#include "platform/host/download.h"

// The table below calls curl_easy_setopt through a pointer: no type-checking macro.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/sys/on_demand_library.h"
#include "platform/sys/sys.h"
#include "vb/error.h"

namespace host {
namespace {

// thread_local, so concurrent downloads on different threads do not overwrite each other's reason.
thread_local std::string gUltimoErro;

// libcurl is opened on the first download, not at every start of the program.
#define QUELT_CURL_FUNCTIONS(F) \
  F(curl_global_init) F(curl_easy_init) F(curl_easy_cleanup) F(curl_easy_setopt) F(curl_easy_perform) \
  F(curl_easy_strerror)

struct CurlApi {
  QUELT_CURL_FUNCTIONS(QUELT_ON_DEMAND_MEMBER)
};

// Both statics are initialized once. If an initializer throws, the language retries it on the next
// call. Baixar catches a vb::Error from here and turns it into a returned reason.
const CurlApi& Curl() {
  static sys::OnDemandLibrary lib("libcurl.so.4", "downloads de componentes");
  static const CurlApi api = [] {
    CurlApi a;
#define QUELT_RESOLVE(fn) a.fn = lib.Function<decltype(a.fn)>(#fn);
    QUELT_CURL_FUNCTIONS(QUELT_RESOLVE)
#undef QUELT_RESOLVE
    return a;
  }();
  return api;
}

// Component files are a few megabytes; anything far bigger is not one.
constexpr curl_off_t kTamanhoMaximo = 256LL << 20;
// The checksum reply is read into memory, and a larger reply aborts the transfer in Escrever.
constexpr size_t kTamanhoMaximoSoma = 4096;

bool Falha(std::string motivo) {
  gUltimoErro = std::move(motivo);
  return false;
}

bool ComecaComHttps(const std::string& url) {
  if (url.size() < 8) return false;
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

struct CurlGlobal {
  // Built only through the function-local static in Baixar, so curl_global_init runs once, after
  // the library has been resolved.
  explicit CurlGlobal(const CurlApi& curl) { curl.curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Where a transfer writes: memory (the checksum) or a file, hashing as it goes.
struct Destino {
  std::string* memoria = nullptr;
  size_t limiteMemoria = 0;
  int fd = -1;
  GChecksum* hash = nullptr;
  bool falhouEscrita = false;
};

// A return value other than len makes libcurl stop the transfer with a write error. With a limit
// of 4096 and 4000 bytes held, a 200-byte chunk gives 4200 > 4096 and returns 0. File writes loop
// over partial writes and retry on EINTR. The hash is updated only after the whole chunk is on the
// descriptor.
size_t Escrever(char* data, size_t size, size_t n, void* user) {
  auto* d = static_cast<Destino*>(user);
  size_t len = size * n;
  if (d->memoria) {
    if (d->memoria->size() + len > d->limiteMemoria) return 0;
    d->memoria->append(data, len);
    return len;
  }
  for (size_t off = 0; off < len;) {
    ssize_t w = ::write(d->fd, data + off, len - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      d->falhouEscrita = true;
      return 0;
    }
    off += static_cast<size_t>(w);
  }
  if (d->hash) g_checksum_update(d->hash, reinterpret_cast<const guchar*>(data), len);
  return len;
}

// One HTTPS GET into d. False with the reason kept.
bool Baixar(const std::string& url, Destino& d) {
  const CurlApi* api = nullptr;
  try {
    api = &Curl();
  } catch (const vb::Error& e) {
    return Falha(e.Description());
  }
  static CurlGlobal global(*api);
  // The resolved cleanup function is the deleter, so the handle is freed on every return path.
  std::unique_ptr<CURL, decltype(api->curl_easy_cleanup)> curl(api->curl_easy_init(), api->curl_easy_cleanup);
  if (!curl) return Falha("libcurl não pôde ser iniciada");
  char erro[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  api->curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Both the first request and any of up to five redirects are limited to https.
  api->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  api->curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  api->curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api->curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  api->curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api->curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // With FAILONERROR, an HTTP status of 400 or more makes perform fail instead of writing the
  // error page into d.
  api->curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // NOSIGNAL keeps libcurl's timeouts from using signals, which matters when downloads run off the
  // main thread.
  api->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // A stalled server: less than 1 byte a second for 60 seconds ends the transfer.
  api->curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api->curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // 256LL << 20 is 268435456 bytes, so a larger announced or received body ends the transfer.
  api->curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, kTamanhoMaximo);
  // The platform's cache is not used: every download asks the server afresh.
  api->curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  api->curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  api->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escrever);
  api->curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  // QUELT_CA_FILE, when set, replaces the default certificate bundle used to verify the server.
  std::string ca = sys::GetEnv("QUELT_CA_FILE").value_or("");
  if (!ca.empty()) api->curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
  CURLcode rc = api->curl_easy_perform(c);
  if (rc != CURLE_OK) {
    // A local write failure is reported before curl's message, which would only say the write
    // callback failed.
    if (d.falhouEscrita) return Falha("não foi possível gravar o arquivo baixado");
    return Falha(url + ": " + (erro[0] ? erro : api->curl_easy_strerror(rc)));
  }
  return true;
}

// The first 64 hexadecimal digits of a sha256sum line, in lower case; "" when
// the text does not begin with them.
std::string LerSoma(const std::string& texto) {
  // Leading white space is skipped and letters are lowered, so " ABC…(64 digits)  file" gives the
  // 64 digits. 63 digits, or a 65th character that is not a space, gives "".
  size_t i = 0;
  while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
  std::string hex;
  for (; i < texto.size() && hex.size() < 64; ++i) {
    char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(texto[i])));
    if (!std::isxdigit(static_cast<unsigned char>(ch))) break;
    hex += ch;
  }
  if (hex.size() != 64) return {};
  if (i < texto.size() && !std::isspace(static_cast<unsigned char>(texto[i]))) return {};
  return hex;
}

}  // namespace

std::string ServidorDownload() {
  std::string s = sys::GetEnv("QUELT_DOWNLOAD_SERVER").value_or("");
  if (s.empty()) s = "https://download.quelt.com.br";
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

const std::string& UltimoErroDownload() { return gUltimoErro; }

bool BaixarArquivoVerificado(const std::string& sSourceUrl, const std::string& sLocalFile) {
  // Cleared first, so after a success UltimoErroDownload reads "".
  gUltimoErro.clear();
  if (!ComecaComHttps(sSourceUrl)) return Falha(sSourceUrl + ": só são aceitos endereços HTTPS");
  if (sLocalFile.empty()) return Falha("arquivo de destino vazio");

  // The published checksum first: without one there is nothing to check against.
  std::string somaTexto;
  Destino soma;
  soma.memoria = &somaTexto;
  soma.limiteMemoria = kTamanhoMaximoSoma;
  // Baixar has already stored the reason, so this returns without setting another.
  if (!Baixar(sSourceUrl + ".sha256", soma)) return false;
  std::string esperada = LerSoma(somaTexto);
  if (esperada.empty()) return Falha(sSourceUrl + ".sha256: soma SHA-256 ilegível");

  // The temporary file sits beside the target, so the final rename stays in the same directory.
  // The process id keeps two processes from writing the same temporary file.
  std::string temp = sLocalFile + ".baixando" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Falha(temp + ": não foi possível criar o arquivo");
  Destino arquivo;
  arquivo.fd = fd;
  arquivo.hash = g_checksum_new(G_CHECKSUM_SHA256);
  bool ok = Baixar(sSourceUrl, arquivo);
  // The digest is taken even after a failed transfer so the checksum object is always freed. GLib
  // gives lowercase hex, matching what LerSoma returns.
  std::string obtida = g_checksum_get_string(arquivo.hash);
  g_checksum_free(arquivo.hash);
  // fsync before the rename, so the new content is on disk before it replaces the old file. close
  // is checked as well.
  if (ok && ::fsync(fd) != 0) ok = Falha(temp + ": falha ao gravar");
  if (::close(fd) != 0 && ok) ok = Falha(temp + ": falha ao gravar");
  if (ok && obtida != esperada)
    ok = Falha(sSourceUrl + ": a soma SHA-256 não confere com a publicada");
  if (ok && ::rename(temp.c_str(), sLocalFile.c_str()) != 0)
    ok = Falha(sLocalFile + ": não foi possível substituir o arquivo");
  // Any failure, a checksum mismatch included, removes the temporary file and leaves the target
  // untouched.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace host
