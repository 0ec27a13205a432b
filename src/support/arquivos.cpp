/*
 * Implements the file helpers on POSIX calls, turning errno into the runtime's vb::Error numbers
 * through RaiseErrno. fExisteArquivo is the existence test that the others build on.
 * pExcluirArquivo polls it in two timed loops. pCopiarArquivo checks the source with it and clears
 * the destination through pExcluirArquivo before writing a temporary copy that is renamed into
 * place.
 */
#include "support/arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "vb/error.h"

namespace support {

// Length in seconds of each of pExcluirArquivo's two periods; the test lowers it to 0.2.
double gSegundosEsperaExclusao = 5.0;

namespace {

// Maps an errno of a file operation to the runtime's error numbers.
[[noreturn]] void RaiseErrno(int err, const std::string& path) {
  // Each case ends in a raise; ENOSPC raises the bare number 61 without the path.
  switch (err) {
    case ENOENT:
    case ENOTDIR: vb::Raise(vb::kPathNotFound, {}, path);
    case EACCES:
    case EPERM:
    case EROFS: vb::Raise(vb::kPermissionDenied, {}, path);
    case ENOSPC: vb::Raise(61);
    default: vb::Raise(vb::kPathFileAccessError, {}, path);
  }
}

// A short pause in the waiting loops, so that waiting does not burn a core.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

bool fExisteArquivo(const std::string& vPath) {
  ui::DoEvents();
  if (vPath.empty()) return false;
  // Existence means openable for reading: an unreadable file counts as missing, and a folder,
  // which open accepts, is rejected after fstat.
  int fd = ::open(vPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool regular = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return regular;
}

bool fExistePasta(const std::string& vDiretorio) {
  if (vDiretorio.empty()) return false;
  struct stat st {};
  return ::stat(vDiretorio.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void pCriarPasta(const std::string& vDiretorio) {
  if (fExistePasta(vDiretorio)) return;
  if (::mkdir(vDiretorio.c_str(), 0777) != 0) {
    int err = errno;
    // EEXIST after fExistePasta said no means a non-folder is in the way, reported as 75; a
    // missing parent gives ENOENT, which RaiseErrno reports as 76.
    if (err == EEXIST) vb::Raise(vb::kPathFileAccessError, {}, vDiretorio);
    RaiseErrno(err, vDiretorio);
  }
}

void pExcluirArquivo(const std::string& vArquivo, bool vEsperarTerceiro) {
  try {
    if (vEsperarTerceiro) {
      double inicio = sys::MonotonicSeconds();
      // The first period only waits for the file to vanish by itself; a missing file ends both
      // loops at once.
      while (fExisteArquivo(vArquivo) && sys::MonotonicSeconds() - inicio < gSegundosEsperaExclusao) {
        ui::DoEvents();
        Pause();
      }
    }
    double inicio = sys::MonotonicSeconds();
    while (fExisteArquivo(vArquivo) && sys::MonotonicSeconds() - inicio < gSegundosEsperaExclusao) {
      struct stat st {};
      // Owner write permission is added before each unlink; a failed unlink pauses 20 ms and the
      // loop retries until the file is gone or the period ends.
      if (::stat(vArquivo.c_str(), &st) == 0) ::chmod(vArquivo.c_str(), st.st_mode | S_IWUSR);
      ui::DoEvents();
      if (::unlink(vArquivo.c_str()) != 0) Pause();
    }
  } catch (...) {
    // Deleting is best effort by contract.
  }
}

void pCopiarArquivo(const std::string& vArquivoOrigem, const std::string& vArquivoDestino,
                    bool vApagarAposCopiar) {
  if (!fExisteArquivo(vArquivoOrigem)) return;
  pExcluirArquivo(vArquivoDestino, false);

  int in = ::open(vArquivoOrigem.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) RaiseErrno(errno, vArquivoOrigem);
  struct stat st {};
  ::fstat(in, &st);
  // The temporary copy sits in the destination's folder, named with ".tmp" and the process id, so
  // rename stays within one file system; it takes the source's permission bits.
  std::string tmp = vArquivoDestino + ".tmp" + std::to_string(::getpid());
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    RaiseErrno(err, vArquivoDestino);
  }
  char buf[1 << 16];
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // Short writes are repeated until all n bytes are out; EINTR on read or write retries, and any
    // other error stops both loops.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, n - off);
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      off += w;
    }
    if (err) break;
  }
  ::close(in);
  // The data are flushed before the rename, so the destination name only appears for a complete
  // copy; on any error the temporary file is removed and the destination's path is raised.
  if (!err && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), vArquivoDestino.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    RaiseErrno(err, vArquivoDestino);
  }
  if (vApagarAposCopiar) pExcluirArquivo(vArquivoOrigem, false);
}

std::string fPastaWindows() {
  std::string p = sys::WindowsDirectory();
  // An empty result becomes "/".
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

}  // namespace support
