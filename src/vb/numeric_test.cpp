// Rounding on the decimal value, number reading and writing, and the
// runtime's error texts.
#include "vb/numeric.h"

#include <gtest/gtest.h>

#include "vb/error.h"
#include "vb/regional.h"

namespace vb {
namespace {

TEST(Round, HalvesToEvenOnTheDecimalValue) {
  // Each case is decided on 15 digits. 1.005 drops a lone '5' after an even '0' and stays 1.00.
  // 0.135 drops '5' after an odd '3' and becomes 0.14. 123.456 with 25 decimals is above 22 and
  // returns unchanged.
  struct { double in; int n; double out; } cases[] = {
      {2.5, 0, 2},       {3.5, 0, 4},        {-2.5, 0, -2},     {-3.5, 0, -4},    {0.5, 0, 0},
      {1.5, 0, 2},       {2.675, 2, 2.68},   {2.665, 2, 2.66},  {0.125, 2, 0.12}, {0.135, 2, 0.14},
      {1.005, 2, 1.0},   {1.015, 2, 1.02},   {-0.125, 2, -0.12}, {1234.56789, 3, 1234.568},
      {0.0, 2, 0.0},     {1e300, 2, 1e300},  {2.4999999, 0, 2}, {123.456, 25, 123.456},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(c.out, Round(c.in, c.n)) << c.in << " " << c.n;
  EXPECT_THROW(Round(1.0, -1), Error);
}

TEST(RoundedScaledDigits, BothModes) {
  bool neg;
  EXPECT_EQ("268", RoundedScaledDigits(2.675, 2, Rounding::kHalfAwayZero, &neg));
  EXPECT_FALSE(neg);
  // The digits are those of the magnitude; the sign arrives only through neg.
  EXPECT_EQ("268", RoundedScaledDigits(-2.675, 2, Rounding::kHalfEven, &neg));
  EXPECT_TRUE(neg);
  // Nothing is kept here, so only the mode decides: half-away gives one hundredth and half-even
  // gives zero.
  EXPECT_EQ("1", RoundedScaledDigits(0.005, 2, Rounding::kHalfAwayZero, &neg));
  EXPECT_EQ("0", RoundedScaledDigits(0.005, 2, Rounding::kHalfEven, &neg));
  EXPECT_EQ("0", RoundedScaledDigits(0.0004, 2, Rounding::kHalfAwayZero, &neg));
  EXPECT_EQ("1000", RoundedScaledDigits(9.995, 2, Rounding::kHalfAwayZero, &neg));
  EXPECT_EQ("12000", RoundedScaledDigits(12, 3, Rounding::kHalfEven, &neg));
  EXPECT_EQ("100000000000000000000", RoundedScaledDigits(1e20, 0, Rounding::kHalfEven, &neg));
  // 15 significant digits: the 17th digit of the double never matters.
  EXPECT_EQ("3", RoundedScaledDigits(0.1 + 0.2, 1, Rounding::kHalfEven, &neg));
}

TEST(ParseNumber, RejectsWhatIsNotANumber) {
  double d = 42;
  // Each text breaks a different rule. "1-2" has text after its trailing sign, "(-1)" combines a
  // sign with a parenthesis, and "R$R$1" has a second symbol where digits must start.
  for (const char* bad : {"", " ", "-", ",", "1-2", "1 2", "e5", "1e+", "(-1)", "1.2,3,4", "&H1G", "R$R$1"})
    EXPECT_FALSE(ParseNumber(bad, &d)) << bad;
  // A failed parse leaves d alone.
  EXPECT_EQ(42, d);
  EXPECT_TRUE(ParseNumber("1e308", &d));
  // Above the double range from_chars reports out of range.
  EXPECT_FALSE(ParseNumber("1e309", &d));
}

TEST(NumberToText, FifteenDigitsAndRegionalSign) {
  EXPECT_EQ("0", NumberToText(0));
  // The default settings are the Brazilian ones, hence the comma.
  EXPECT_EQ("-1,5", NumberToText(-1.5));
  EXPECT_EQ("123456789012345", NumberToText(123456789012345.0));
  // Sixteen digits exceed the precision of 15, so the text turns scientific and rounds at the 15th
  // digit.
  EXPECT_EQ("1,23456789012346E+15", NumberToText(1234567890123456.0));
  EXPECT_EQ("1,1", SingleToText(1.1f));
  EXPECT_EQ("3,141593", SingleToText(3.14159265f));
  // Products kept in single precision at each step, as drawing sizes are.
  float w = static_cast<float>(3000 * 0.0531f);
  w = static_cast<float>(w * 0.945f);
  EXPECT_EQ("150,5385", SingleToText(w));
  // From here to the end of the test the United States settings are in force. The destructor
  // restores the previous ones.
  ScopedRegionalSettings us(RegionalSettings::UnitedStates());
  EXPECT_EQ("-1.5", NumberToText(-1.5));
}

TEST(Error, PortugueseTextsOfTheRuntime) {
  struct { long n; const char* text; } cases[] = {
      {5, "Chamada de procedimento ou argumento inválido"},
      {6, "Estouro"},
      {7, "Memória insuficiente"},
      {9, "Subscrito fora do intervalo"},
      {11, "Divisão por zero"},
      {13, "Tipos incompatíveis"},
      {53, "Arquivo não encontrado"},
      {70, "Permissão negada"},
      {75, "Erro de acesso a caminho/arquivo"},
      {76, "Caminho não encontrado"},
      {91, "Variável de objeto ou variável do bloco With não definida"},
      {94, "Uso inválido de Null"},
      {438, "O objeto não oferece suporte para esta propriedade ou método"},
      {32755, "Cancelar foi selecionado."},
      {12345, "Erro definido pelo aplicativo ou pelo objeto"},
  };
  for (auto c : cases) {
    // Each number is checked three ways: through the static default text, through the Description
    // of an Error built from the number, and through what().
    EXPECT_EQ(c.text, Error::DefaultDescription(c.n)) << c.n;
    Error e(c.n);
    EXPECT_EQ(c.text, e.Description());
    EXPECT_STREQ(c.text, e.what());
  }
  // A given description and source replace the defaults.
  Error own(5, "Texto próprio", "Rotina");
  EXPECT_EQ("Texto próprio", own.Description());
  EXPECT_EQ("Rotina", own.Source());
  try {
    Raise(kFileNotFound);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(53, e.Number());
  }
  try {
    // End throws EndProgram rather than Error, carrying the exit status.
    End(kExitBadArgument);
    FAIL();
  } catch (const EndProgram& e) {
    EXPECT_EQ(2, e.exitStatus);
  }
}

}  // namespace
}  // namespace vb
