// For test programs that print through a private CUPS scheduler: starting it
// with scripts/cupsd-start (loopback, queues whose jobs land as files in a
// folder), reading a delivered job back with poppler's pdftotext -bbox, and
// stopping it. Header only; nothing of it goes into the program.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace output::teste {

struct Saida {
  int status = -1;
  std::string texto;
};

// Runs a shell command and returns its status and standard output.
inline Saida Sh(const std::string& cmd) {
  Saida r;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.texto.append(buf, n);
  r.status = pclose(p);
  return r;
}

// One word of a PDF page with its box in points (pdftotext -bbox).
struct Palavra {
  int pagina;
  std::string texto;
  double xMin, yMin, xMax, yMax;
};

inline std::vector<Palavra> LerPalavras(const std::string& pdf) {
  Saida r = Sh("pdftotext -bbox '" + pdf + "' -");
  std::vector<Palavra> palavras;
  int pagina = 0;
  std::regex re(R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re");
  std::istringstream in(r.texto);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.find("<page ") != std::string::npos) ++pagina;
    std::smatch m;
    if (std::regex_search(linha, m, re))
      palavras.push_back({pagina, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return palavras;
}

inline const Palavra* Achar(const std::vector<Palavra>& ps, const std::string& texto) {
  for (const auto& p : ps)
    if (p.texto == texto) return &p;
  return nullptr;
}

// A private scheduler for one test program: HOME and TMPDIR go to a private
// folder (the user's lpoptions stay out of it) and CUPS_SERVER points at it.
class CupsdPrivado {
 public:
  // queues: the first is the default destination. Empty env() on failure.
  bool Iniciar(const std::vector<std::string>& filas) {
    home_ = std::filesystem::temp_directory_path() / ("quelt-facade-cups-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_ / "tmp");
    setenv("HOME", home_.c_str(), 1);
    setenv("TMPDIR", (home_ / "tmp").c_str(), 1);
    std::string envFile = (home_ / "cupsd.env").string();
    std::string cmd = std::string(QUELT_SOURCE_DIR) + "/scripts/cupsd-start";
    for (const auto& f : filas) cmd += " -p '" + f + "'";
    if (Sh(cmd + " -o '" + envFile + "'").status != 0) return false;
    std::ifstream f(envFile);
    std::string linha;
    while (std::getline(f, linha)) {
      auto eq = linha.find('=');
      if (eq != std::string::npos) env_[linha.substr(0, eq)] = linha.substr(eq + 1);
    }
    if (env_["CUPS_SERVER"].empty()) return false;
    setenv("CUPS_SERVER", env_["CUPS_SERVER"].c_str(), 1);
    return true;
  }

  void Parar() {
    if (!env_["QUELT_CUPSD_DIR"].empty())
      Sh(std::string(QUELT_SOURCE_DIR) + "/scripts/cupsd-stop '" + env_["QUELT_CUPSD_DIR"] + "'");
    env_.clear();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  bool Ativo() { return !env_["CUPS_SERVER"].empty(); }
  std::string Servidor() { return env_["CUPS_SERVER"]; }
  std::string PastaDaFila(const std::string& fila) { return env_["QUELT_CUPSD_OUTPUT"] + "/" + fila; }

  // Waits (up to 15 s) for the backend to deliver a job into its queue's folder.
  std::string EsperarTrabalho(const std::string& fila, int job) {
    std::string path = PastaDaFila(fila) + "/job-" + std::to_string(job);
    for (int i = 0; i < 150 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::filesystem::exists(path) ? path : std::string();
  }

  // Jobs the scheduler knows of, finished or not.
  size_t Trabalhos() {
    Saida r = Sh("lpstat -h " + Servidor() + " -W all -o");
    size_t n = 0;
    for (char c : r.texto) n += c == '\n';
    return n;
  }

 private:
  std::filesystem::path home_;
  std::map<std::string, std::string> env_;
};

}  // namespace output::teste
