// Brazilian registration numbers with their check digits, and Jet day numbers.
#pragma once

#include <cstdint>
#include <string>

namespace sampledb {

// CPF (natural person): 9 base digits followed by their two check digits.
// `base` is taken modulo 10^9 and written with leading zeros.
std::string Cpf(std::uint64_t base);

// CNPJ (company): 8 digits of the company, 4 of the branch (0001 = head office)
// and two check digits.
std::string Cnpj(std::uint64_t company, int branch = 1);

// Inscrição estadual of São Paulo: 8 digits, a check digit, 2 digits and a
// final check digit (12 digits).
std::string InscricaoEstadualSP(std::uint64_t base);

// True when the text is 11 digits with the right CPF check digits, or 14 digits
// with the right CNPJ check digits.
bool CheckDigitsValid(const std::string& digits);

// The day number that Jet keeps for a date and time: days since 1899-12-30,
// the fraction being the time of day.
double JetDay(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace sampledb
