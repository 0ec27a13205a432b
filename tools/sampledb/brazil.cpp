/*
 * Builds Brazilian registration numbers and Jet day numbers for the sample database. Digits writes
 * a number as a fixed-width, zero-padded string. Cpf, Cnpj and InscricaoEstadualSP pass such
 * strings through weighted modulo-11 sums that append check digits. CheckDigitsValid recomputes
 * those digits from the prefix to test a number, and JetDay counts days through a civil-calendar
 * helper.
 */
#include "brazil.h"


namespace sampledb {

namespace {

// Keeps only the lowest width digits: Digits(123456, 4) gives "3456" and Digits(42, 5) gives
// "00042".
std::string Digits(std::uint64_t value, int width) {
  std::string text(width, '0');
  for (int i = width - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return text;
}

// The modulo-11 check digit of the Receita Federal: 11 - (sum mod 11), with 10
// and 11 written as 0.
char Mod11Digit(const std::string& digits, const int* weights) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * weights[i];
  // Example: a sum of 23 leaves r = 1 and gives '0'; a sum of 30 leaves r = 8 and gives '3'.
  int r = sum % 11;
  return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}

std::string CpfCheck(const std::string& nine) {
  static const int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  std::string text = nine;
  // The second digit is weighted over the first nine digits plus the new check digit, so the two
  // calls must run in this order.
  text += Mod11Digit(text, w1);
  text += Mod11Digit(text, w2);
  return text;
}

std::string CnpjCheck(const std::string& twelve) {
  static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  std::string text = twelve;
  text += Mod11Digit(text, w1);
  text += Mod11Digit(text, w2);
  return text;
}

bool AllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

bool AllSame(const std::string& text) {
  return text.find_first_not_of(text[0]) == std::string::npos;
}

}  // namespace

std::string Cpf(std::uint64_t base) {
  std::string nine = Digits(base % 1000000000ULL, 9);
  if (AllSame(nine)) nine[8] = nine[8] == '9' ? '1' : static_cast<char>(nine[8] + 1);  // 111.111.111-11 and the like are refused
  return CpfCheck(nine);
}

std::string Cnpj(std::uint64_t company, int branch) {
  // Company and branch each keep only their low digits, so branch 1 is written as 0001.
  return CnpjCheck(Digits(company % 100000000ULL, 8) + Digits(static_cast<std::uint64_t>(branch) % 10000, 4));
}

std::string InscricaoEstadualSP(std::uint64_t base) {
  std::string text = Digits(base % 100000000ULL, 8);
  static const int w1[] = {1, 3, 4, 5, 6, 7, 8, 10};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (text[i] - '0') * w1[i];
  // Taking (sum mod 11) mod 10 writes a remainder of 10 as 0. The second check later runs over all
  // 11 digits so far, this one included.
  text += static_cast<char>('0' + (sum % 11) % 10);
  text += Digits((base / 100000000ULL) % 100, 2);
  static const int w2[] = {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  sum = 0;
  for (int i = 0; i < 11; ++i) sum += (text[i] - '0') * w2[i];
  text += static_cast<char>('0' + (sum % 11) % 10);
  return text;
}

bool CheckDigitsValid(const std::string& digits) {
  // Rebuilds the check digits from the prefix and compares the whole text, so a wrong digit
  // anywhere fails. A single repeated digit and any other length are refused.
  if (!AllDigits(digits) || AllSame(digits)) return false;
  if (digits.size() == 11) return CpfCheck(digits.substr(0, 9)) == digits;
  if (digits.size() == 14) return CnpjCheck(digits.substr(0, 12)) == digits;
  return false;
}

double JetDay(int year, int month, int day, int hour, int minute, int second) {
  // Days from the civil calendar (proleptic Gregorian), counted from 1970-01-01.
  auto days_from_civil = [](long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
  };
  // Subtracting the day number of 1899-12-30 makes that date 0: 1970-01-01 gives 25569, and 12:00
  // adds 0.5.
  const long epoch = days_from_civil(1899, 12, 30);
  const long days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epoch;
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace sampledb
