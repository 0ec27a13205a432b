// Regional settings: the conventions the runtime reads numbers, dates and
// Booleans with, and writes them in. Brazilian by default (the suite writes
// these same conventions into its settings when it loads).
//
// One process-wide instance, read on every conversion without locking or
// copying: change it only at start-up or in a test (ScopedRegionalSettings).
#pragma once

#include <array>
#include <string>

namespace vb {

struct RegionalSettings {
  char decimal = ',';          // decimal separator
  char thousands = '.';        // thousands separator
  char dateSeparator = '/';    // the "/" of date patterns
  char timeSeparator = ':';    // the ":" of time patterns
  bool dayFirst = true;        // a numeric date reads day/month/year (else month/day/year)

  std::string trueWord = "Verdadeiro";  // CStr(True), Format(True)
  std::string falseWord = "Falso";
  std::string yesWord = "Sim";          // Format(x, "Yes/No")
  std::string noWord = "Não";
  std::string onWord = "Ativado";       // Format(x, "On/Off")
  std::string offWord = "Desativado";

  std::string currencySymbol = "R$";
  int currencyDigits = 2;
  // Windows iCurrency: 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$".
  int currencyPositive = 0;
  // Windows iNegCurr: 0 "(R$1)", 1 "-R$1", 2 "R$-1", 3 "R$1-", 4 "(1R$)", 5 "-1R$",
  // 6 "1-R$", 7 "1R$-", 8 "-1 R$", 9 "-R$ 1", 10 "1 R$-", 11 "R$ 1-", 12 "R$ -1",
  // 13 "1- R$", 14 "(R$ 1)", 15 "(1 R$)".
  int currencyNegative = 2;

  // Named date and time formats, written in Format's own pattern language.
  std::string shortDate = "dd/mm/yyyy";
  std::string longDate = "dddd\", \"dd\" \"mmmm\", \"yyyy";
  std::string longTime = "hh:mm:ss";
  std::string mediumTime = "hh:mm AMPM";
  std::string shortTime = "hh:mm";
  std::string amWord = "AM";
  std::string pmWord = "PM";

  std::array<std::string, 12> monthNames = {"janeiro", "fevereiro", "março",    "abril",
                                            "maio",    "junho",     "julho",    "agosto",
                                            "setembro", "outubro",  "novembro", "dezembro"};
  std::array<std::string, 12> monthAbbrevs = {"jan", "fev", "mar", "abr", "mai", "jun",
                                              "jul", "ago", "set", "out", "nov", "dez"};
  // Sunday first, as Weekday() counts.
  std::array<std::string, 7> dayNames = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                         "quinta-feira", "sexta-feira", "sábado"};
  std::array<std::string, 7> dayAbbrevs = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

  // The Brazilian conventions (the default) and the United States ones (for
  // tests that prove nothing is hard-wired).
  static RegionalSettings Brazil() { return RegionalSettings{}; }
  static RegionalSettings UnitedStates();
};

// The settings in force. Never null; the reference stays valid for the process.
RegionalSettings& Regional();

// Replaces the settings in force for its lifetime and puts the previous ones
// back when destroyed. For tests and for a start-up that applies a profile.
class ScopedRegionalSettings {
 public:
  explicit ScopedRegionalSettings(RegionalSettings s) : saved_(Regional()) { Regional() = std::move(s); }
  ~ScopedRegionalSettings() { Regional() = std::move(saved_); }
  ScopedRegionalSettings(const ScopedRegionalSettings&) = delete;
  ScopedRegionalSettings& operator=(const ScopedRegionalSettings&) = delete;

 private:
  RegionalSettings saved_;
};

}  // namespace vb
