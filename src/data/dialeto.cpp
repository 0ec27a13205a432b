// The Con_ functions: callers write one SQL text for both kinds of database and
// build the parts that differ here. Access (kind 0) gets Jet's dialect, SQL
// Server (kind 1) Transact-SQL. The blanks around each fragment are part of
// the form: callers concatenate fragments without adding their own.
#include <string>

#include "data/camada_base_dados.h"
#include "data/texto.h"
#include "vb/datetime.h"
#include "vb/format.h"
#include "vb/regional.h"

namespace data {

namespace {

// Values of TipoBancoDados; any other value makes every Con_ function below return an empty text,
// except those that do not check the kind.
constexpr int32_t kAccess = 0;
constexpr int32_t kSQLServer = 1;

// Zero or negative counts give an empty text, so for example Con_FormatZero with 0 produces an
// empty pattern.
std::string Zeros(int n) { return n > 0 ? std::string(static_cast<size_t>(n), '0') : std::string(); }

// The value as text, as the runtime reads a value of any type into a text;
// Null (which the runtime cannot read as text) stands for SQL's NULL.
std::string ComoTexto(const vb::Variant& v) {
  // A Null input becomes the SQL keyword; a value the runtime cannot convert becomes an empty
  // text.
  if (v.IsNull()) return "NULL";
  try {
    return vb::CStr(v);
  } catch (const vb::Error&) {
    return {};
  }
}

// Length in characters of a UTF-8 text.
size_t Caracteres(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so é, stored as two bytes,
  // counts as one character.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Jet's FORMAT of an expression with a pattern.
std::string FormatAccess(const std::string& x, const char* padrao) {
  // The pattern is placed between apostrophes unchanged, so it must not contain one.
  return " FORMAT(" + x + ",'" + padrao + "') ";
}

// Month number to its name in the regional language, for SQL Server: DATENAME
// would answer in the session's language, and every query sets English.
std::string NomeDoMesSQLServer(const std::string& x) {
  // One WHEN per regional month name, numbered from 1; each name has its apostrophes doubled so it
  // stays a valid literal.
  std::string r = " (CASE DATEPART(MONTH," + x + ")";
  const auto& nomes = vb::Regional().monthNames;
  for (size_t i = 0; i < nomes.size(); ++i)
    r += " WHEN " + std::to_string(i + 1) + " THEN '" + texto::Apostrofos(nomes[i]) + "'";
  return r + " END) ";
}

}  // namespace

// Jet has boolean literals; SQL Server bit columns take 1 and 0.
std::string Camada_BaseDados::Con_Boolean(bool vTrue) const {
  if (TipoBancoDados == kAccess) return vTrue ? " TRUE " : " FALSE ";
  if (TipoBancoDados == kSQLServer) return vTrue ? " 1 " : " 0 ";
  return {};
}

std::string Camada_BaseDados::Con_Not(const std::string& vCampo) const {
  if (TipoBancoDados == kAccess) return " NOT " + vCampo + " ";
  // On SQL Server the bitwise complement flips a bit column between 0 and 1.
  if (TipoBancoDados == kSQLServer) return " ~ " + vCampo + " ";
  return {};
}

std::string Camada_BaseDados::Con_IsNull(const std::string& vExpressao, bool vNot) const {
  // With vNot both dialects gain a NOT, before ISNULL on Access and between IS and NULL on SQL
  // Server.
  if (TipoBancoDados == kAccess) return std::string(vNot ? " NOT " : "") + " ISNULL(" + vExpressao + ") ";
  if (TipoBancoDados == kSQLServer)
    return " " + vExpressao + " IS " + (vNot ? " NOT " : "") + " NULL ";
  return {};
}

std::string Camada_BaseDados::Con_IIf(const std::string& vExpressao, const std::string& vParteVerdadeira,
                                      const std::string& vParteFalsa, bool vNaoFinalizar) const {
  // With vNaoFinalizar the closing ") " or " END) " is left off and the caller must append it.
  if (TipoBancoDados == kAccess)
    return " IIF(" + vExpressao + "," + vParteVerdadeira + "," + vParteFalsa + (vNaoFinalizar ? "" : ") ");
  if (TipoBancoDados == kSQLServer)
    return " (CASE WHEN " + vExpressao + " THEN " + vParteVerdadeira + " ELSE " + vParteFalsa +
           (vNaoFinalizar ? "" : " END) ");
  return {};
}

std::string Camada_BaseDados::Con_IsDate(const std::string& vExpressao) const {
  // Same text for both kinds and for any other TipoBancoDados value.
  return " ISDATE(" + vExpressao + ") ";
}

std::string Camada_BaseDados::Con_Texto(const std::string& vExpressao) const {
  // Wraps the text as a quoted literal with its apostrophes doubled, so O'Brien becomes
  // 'O''Brien'; the kind is not checked.
  return " '" + texto::Apostrofos(vExpressao) + "' ";
}

std::string Camada_BaseDados::Con_Inteiro(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return " Int(" + vExpressao + ") ";
  // Style 1 is passed to CONVERT as the third argument.
  if (TipoBancoDados == kSQLServer) return " CONVERT(INT,(" + vExpressao + "), 1) ";
  return {};
}

std::string Camada_BaseDados::Con_Val(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return " VAL(" + vExpressao + ") ";
  // Keeps the leading digits only: for x = '12AB', PATINDEX finds the first non-digit at 3, LEFT
  // takes 2 characters and the result is 12; the appended blank gives a digit-only text such as
  // '123' a non-digit at position 4.
  if (TipoBancoDados == kSQLServer)
    return " CONVERT(INT, LEFT(" + vExpressao + ",PATINDEX('%[^0-9]%'," + vExpressao + "+' ')-1)) ";
  return {};
}

std::string Camada_BaseDados::Con_Mid(const std::string& vExpressao, const std::string& vStart,
                                      const std::string& vLength) const {
  if (TipoBancoDados == kAccess) return " MID(" + vExpressao + "," + vStart + "," + vLength + ") ";
  if (TipoBancoDados == kSQLServer) return " SUBSTRING(" + vExpressao + "," + vStart + "," + vLength + ") ";
  return {};
}

std::string Camada_BaseDados::Con_InStr(const std::string& vExpressao, const std::string& vProcurarPor,
                                        int16_t vStart) const {
  // Apostrophes are removed from the searched text because it is placed between apostrophes
  // unchanged.
  const std::string procurado = texto::Substituir(vProcurarPor, "'", "");
  const std::string inicio = std::to_string(vStart);
  // A start position is written only when positive; Jet takes it first, CHARINDEX last.
  if (TipoBancoDados == kAccess)
    return " INSTR(" + (vStart > 0 ? inicio + "," : std::string()) + vExpressao + ",'" + procurado + "') ";
  if (TipoBancoDados == kSQLServer)
    return " CHARINDEX('" + procurado + "'," + vExpressao + (vStart > 0 ? "," + inicio : std::string()) + ") ";
  return {};
}

std::string Camada_BaseDados::Con_IsNumeric(const std::string& vExpressao, bool vNumerico) const {
  // Returns a comparison rather than a value, to be used directly in a condition.
  if (TipoBancoDados == kAccess) return " ISNUMERIC(" + vExpressao + ") = " + (vNumerico ? "TRUE" : "FALSE");
  if (TipoBancoDados == kSQLServer) return " ISNUMERIC(" + vExpressao + ") = " + (vNumerico ? "1" : "0");
  return {};
}

std::string Camada_BaseDados::Con_ASC(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return " ASC(" + vExpressao + ") ";
  if (TipoBancoDados == kSQLServer) return " ASCII(" + vExpressao + ") ";
  return {};
}

std::string Camada_BaseDados::Con_Ucase(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return " UCASE(" + vExpressao + ") ";
  if (TipoBancoDados == kSQLServer) return " UPPER(" + vExpressao + ") ";
  return {};
}

std::string Camada_BaseDados::Con_Trim(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return " Trim(" + vExpressao + ") ";
  if (TipoBancoDados == kSQLServer) return " LTrim(RTrim(" + vExpressao + ")) ";
  return {};
}

std::string Camada_BaseDados::Con_Str(const std::string& vExpressao) const {
  // Jet needs no conversion, so the expression is only padded with blanks.
  if (TipoBancoDados == kAccess) return " " + vExpressao + " ";
  if (TipoBancoDados == kSQLServer) return " Str(" + vExpressao + ") ";
  return {};
}

std::string Camada_BaseDados::Con_Money(const std::string& vExpressao) const {
  // On Access the expression comes back without the surrounding blanks.
  if (TipoBancoDados == kAccess) return vExpressao;
  if (TipoBancoDados == kSQLServer) return " CONVERT(MONEY," + vExpressao + ") ";
  return {};
}

std::string Camada_BaseDados::Con_Now() const {
  if (TipoBancoDados == kAccess) return " NOW() ";
  if (TipoBancoDados == kSQLServer) return " GETDATE() ";
  return {};
}

std::string Camada_BaseDados::Con_Idioma() const {
  // Access has no session language, so it gets an empty text.
  if (TipoBancoDados == kSQLServer) return " SET LANGUAGE 'English' ";
  return {};
}

std::string Camada_BaseDados::Con_CaracterEspecial(const std::string& vExpressao) const {
  if (TipoBancoDados == kAccess) return vExpressao;
  // Turns Jet's LIKE wildcards into T-SQL's: 'AB*C?' becomes 'AB%C_'.
  if (TipoBancoDados == kSQLServer) return texto::Substituir(texto::Substituir(vExpressao, "*", "%"), "?", "_");
  return {};
}

namespace {

// tipo 0, 1 and 2 pick day, month and year; Jet names the part as a quoted letter, T-SQL as a bare
// keyword; any other tipo or kind gives an empty text.
std::string DataFuncao(int32_t tipoBanco, const char* funcao, int32_t tipo, const std::string& d1,
                       const std::string& d2) {
  static const char* const kAccessParte[] = {"'D'", "'M'", "'Y'"};
  static const char* const kSQLParte[] = {"DAY", "MONTH", "YEAR"};
  if (tipo < 0 || tipo > 2) return {};
  if (tipoBanco == kAccess) return std::string(" ") + funcao + "(" + kAccessParte[tipo] + "," + d1 + "," + d2 + ") ";
  if (tipoBanco == kSQLServer) return std::string(" ") + funcao + "(" + kSQLParte[tipo] + "," + d1 + "," + d2 + ") ";
  return {};
}

}  // namespace

std::string Camada_BaseDados::Con_DateDiff(int32_t vTipoDiferenca, const std::string& vData1,
                                           const std::string& vData2) const {
  // vData1 and vData2 are written as given, in that order, after the part.
  return DataFuncao(TipoBancoDados, "DATEDIFF", vTipoDiferenca, vData1, vData2);
}

std::string Camada_BaseDados::Con_DateAdd(int32_t vTipoDiferenca, const std::string& vData1,
                                          const std::string& vData2) const {
  return DataFuncao(TipoBancoDados, "DATEADD", vTipoDiferenca, vData1, vData2);
}

// On SQL Server, with 3 zeros and a numeric expression equal to 7, '1000' + 7 is the number 1007,
// whose characters 2 to 4 give 007.
std::string Camada_BaseDados::Con_FormatZero(const std::string& vExpressao, int16_t vQtdZeros) const {
  if (TipoBancoDados == kAccess) return " FORMAT(" + vExpressao + ",'" + Zeros(vQtdZeros) + "') ";
  if (TipoBancoDados == kSQLServer)
    return " SUBSTRING(CONVERT(VARCHAR,'1" + Zeros(vQtdZeros) + "' + " + vExpressao + "),2," +
           std::to_string(vQtdZeros) + ") ";
  return {};
}

std::string Camada_BaseDados::Con_FormatCasasDecimais(const std::string& vExpressao, int16_t vQtdCasas) const {
  // Two places give the Jet pattern '0.00' and the T-SQL type NUMERIC(12,2).
  if (TipoBancoDados == kAccess) return " FORMAT(" + vExpressao + ",'0." + Zeros(vQtdCasas) + "') ";
  if (TipoBancoDados == kSQLServer)
    return " CAST (" + vExpressao + " AS NUMERIC(12," + std::to_string(vQtdCasas) + ") ) ";
  return {};
}

std::string Camada_BaseDados::Con_FormatTextoEmValor(const std::string& vExpressao, bool vMonetario,
                                                     int16_t vDivisor) const {
  // vDivisor is a power of ten: 2 gives /100, so a text of cents becomes a value in units.
  const std::string divisao = vDivisor > 0 ? "/1" + Zeros(vDivisor) : std::string();
  if (TipoBancoDados == kAccess)
    return " FORMAT(" + vExpressao + divisao + (vMonetario ? ",'CURRENCY') " : ",'STANDARD') ");
  if (TipoBancoDados == kSQLServer)
    return std::string(vMonetario ? " 'R$' + " : "") + " REPLACE(CAST( CAST(REPLACE(" + vExpressao +
           ", '.', '') AS MONEY)" + divisao + " AS NUMERIC(10, 2)), '.', ',') ";
  return {};
}

std::string Camada_BaseDados::Con_Valor(vb::Variant& vValor, bool vDivisao) const {
  std::string t = ComoTexto(vValor);
  // A text with both separators is read as thousands dots plus decimal comma: 1.234,56 becomes
  // 1234,56 and is written back to the caller's variant.
  if (t.find(',') != std::string::npos && t.find('.') != std::string::npos) {
    t = texto::Substituir(t, ".", "");
    vValor = vb::Variant(t);
  }
  // The decimal comma becomes the dot SQL expects, giving 1234.56; SQL Server wraps it in
  // parentheses, also quoted when vDivisao is set, Access returns it bare.
  t = texto::Substituir(t, ",", ".");
  if (TipoBancoDados == kSQLServer) return vDivisao ? "('" + texto::Apostrofos(t) + "')" : "(" + t + ")";
  return t;
}

std::string Camada_BaseDados::Con_Valor(std::string& vValor, bool vDivisao) const {
  vb::Variant v(vValor);
  std::string r = Con_Valor(v, vDivisao);
  // The stripped text is copied back so the caller's string sees the same change as a variant
  // would.
  vValor = vb::CStr(v);
  return r;
}

std::string Camada_BaseDados::Con_Valor(const vb::Variant& vValor, bool vDivisao) const {
  // The copy takes the write-back, leaving the caller's constant value unchanged.
  vb::Variant copia = vValor;
  return Con_Valor(copia, vDivisao);
}

std::string Camada_BaseDados::Con_DataHora(const vb::Variant& vExpressao, bool vComHora, bool vComFormatacao,
                                           bool vComApostrofe, bool vSoHora) const {
  if (TipoBancoDados != kAccess && TipoBancoDados != kSQLServer) return {};
  const std::string q = vComApostrofe ? "'" : "";

  // Between apostrophes, a text that is no date keeps its own apostrophes doubled.
  auto literal = [&](const std::string& t) { return vComApostrofe ? texto::Apostrofos(t) : t; };

  // Without formatting, Access converts the text itself through CVDATE to a double, so the value
  // keeps its own shape.
  if (TipoBancoDados == kAccess && !vComFormatacao)
    return " CDBL(CVDATE(" + q + literal(ComoTexto(vExpressao)) + q + ")) ";

  std::string padrao;
  // vSoHora without vComHora leaves the pattern empty, and the date is then written by the
  // runtime's default conversion.
  if (vSoHora) {
    padrao = vComHora ? "HH:MM:SS" : "";
  } else {
    // Access reads day first and SQL Server gets year first, so 25/12/2023 becomes 2023/12/25 on
    // SQL Server.
    padrao = TipoBancoDados == kAccess ? "DD/MM/YYYY" : "YYYY/MM/DD";
    if (vComHora) padrao += " HH:MM:SS";
  }

  // The value read as a date; what cannot be read as one keeps its own text.
  std::string data;
  vb::Date d;
  bool ehData = false;
  // A date variant is taken as is; a text becomes a date only if the runtime can read it as one.
  if (std::holds_alternative<vb::Date>(vExpressao.Raw())) {
    d = std::get<vb::Date>(vExpressao.Raw());
    ehData = true;
  } else if (vExpressao.IsString()) {
    ehData = vb::ParseDateText(std::get<std::string>(vExpressao.Raw()), &d);
  }
  if (ehData)
    data = padrao.empty() ? vb::DateToText(d) : vb::FormatDate(d, padrao);
  else
    data = vExpressao.IsNull() ? std::string("NULL") : vb::Format(vExpressao, padrao);

  // Access turns the literal into a date serial with CDBL(CVDATE()), while SQL Server gets only
  // the literal with its blanks, for example ' 2023/12/25 '.
  if (TipoBancoDados == kAccess) return " CDBL(CVDATE(" + q + literal(data) + q + ")) ";
  return " " + q + literal(data) + q + " ";
}

std::string Camada_BaseDados::Con_Data(const std::string& vExpressao, const std::string& vAlias) const {
  if (TipoBancoDados != kAccess && TipoBancoDados != kSQLServer) return {};
  std::string valor = vExpressao;
  // A literal such as 25/12/2023 becomes a date of the dialect first; a column
  // name or an expression is only wrapped.
  if (Caracteres(vExpressao) <= 10 && vExpressao.find('/') != std::string::npos)
    valor = Con_DataHora(vb::Variant(vExpressao), false, true, true, false);
  // Trimmed so the wrapped text carries no inner blanks.
  valor = texto::Aparar(valor);
  std::string r = TipoBancoDados == kAccess ? "DateValue(" + valor + ")" : "CAST(" + valor + " AS DATE)";
  if (!vAlias.empty()) r += " AS " + vAlias;
  return r;
}

// Codes 0 to 27 select the same output in both dialects; codes 11 and 27 give the two-month
// period, 13 and 26 the half-year, and any other code returns an empty text.
std::string Camada_BaseDados::Con_Format(const std::string& x, int32_t vTipoFormatacao) const {
  if (TipoBancoDados == kAccess) {
    switch (vTipoFormatacao) {
      case 0: return FormatAccess(x, "DD");
      case 1: return FormatAccess(x, "W");
      case 2: return FormatAccess(x, "WW");
      case 3: return FormatAccess(x, "MM/DD");
      case 4: return FormatAccess(x, "MMDD");
      case 5: return FormatAccess(x, "MM");
      case 6: return FormatAccess(x, "MM/YYYY");
      case 7: return FormatAccess(x, "MMMM/YYYY");
      case 8: return FormatAccess(x, "YYYY");
      case 9: return FormatAccess(x, "YYYY/MM");
      case 10: return FormatAccess(x, "YYYYMM");
      case 11:
        // CHOOSE maps months 1 to 12 onto periods 1 to 6, two months each, appended after the year
        // and a slash.
        return " FORMAT(" + x + ",'YYYY/') & CHOOSE(FORMAT(" + x + ",'M'),1,1,2,2,3,3,4,4,5,5,6,6) ";
      case 12: return FormatAccess(x, "YYYY/Q");
      case 13: return " FORMAT(" + x + ",'YYYY/') & IIF(FORMAT(" + x + ",'Q') <= 2, 1, 2) ";
      case 14: return FormatAccess(x, "Q");
      case 15: return FormatAccess(x, "Q/YYYY");
      case 16: return FormatAccess(x, "DD/MM/YYYY");
      case 17: return FormatAccess(x, "YYYY/MM/DD");
      case 18: return FormatAccess(x, "DD/MM/YYYY HH:MM:SS");
      case 19: return FormatAccess(x, "YYYY/MM/DD HH:MM:SS");
      case 20: return FormatAccess(x, "HH");
      case 21: return FormatAccess(x, "HH:MM:SS");
      case 22: return FormatAccess(x, "0");
      case 23: return FormatAccess(x, "STANDARD");
      case 24: return FormatAccess(x, "CURRENCY");
      case 25: return FormatAccess(x, "MMMM");
      case 26: return " IIF(FORMAT(" + x + ",'Q') <= 2, 1, 2) ";
      case 27: return " CHOOSE(FORMAT(" + x + ",'M'),1,1,2,2,3,3,4,4,5,5,6,6) ";
      default: return {};
    }
  }
  if (TipoBancoDados == kSQLServer) {
    // DATEPART month mapped to a two-month period number, converted to text so it can be joined
    // with the year.
    const std::string bimestre =
        " CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH," + x +
        ")) WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 2 WHEN 4 THEN 2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 "
        "THEN 4 WHEN 8 THEN 4 WHEN 9 THEN 5 WHEN 10 THEN 5 WHEN 11 THEN 6 WHEN 12 THEN 6 END)) ";
    const std::string semestre = " CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER," + x +
                                 ")) <= 2 THEN '1' ELSE '2' END)) ";
    const std::string ano = " CONVERT(VARCHAR,DATEPART(YEAR," + x + ")) ";
    const std::string trimestre = " CONVERT(VARCHAR,DATEPART(QUARTER," + x + ")) ";
    switch (vTipoFormatacao) {
      case 0: return " DATEPART(DAY," + x + ") ";
      case 1: return " DATEPART(WEEKDAY," + x + ") ";
      case 2: return " DATEPART(WEEK," + x + ") ";
      // Style 111 is yyyy/mm/dd, so the right five characters give mm/dd as Jet's MM/DD does.
      case 3: return " RIGHT(CONVERT(VARCHAR," + x + ", 111),5) ";
      case 4: return " RIGHT(CONVERT(VARCHAR," + x + ", 112),4) ";
      case 5: return " LEFT(CONVERT(VARCHAR," + x + ", 110),2) ";
      // Style 103 is dd/mm/yyyy; its right seven characters give mm/yyyy.
      case 6: return " RIGHT(CONVERT(VARCHAR," + x + ", 103),7) ";
      // DATENAME depends on the session language, which the pass-through queries set to English.
      case 7: return " CONVERT(VARCHAR,DATENAME(MONTH," + x + ") + '/' + DATENAME(YEAR," + x + ")) ";
      case 8: return ano;
      case 9: return " CONVERT(VARCHAR(7)," + x + ", 111) ";
      case 10: return " CONVERT(VARCHAR(6)," + x + ", 112) ";
      case 11: return ano + "+ '/' +" + bimestre;
      case 12: return ano + "+ '/' +" + trimestre;
      case 13: return ano + "+ '/' +" + semestre;
      case 14: return trimestre;
      case 15: return trimestre + "+ '/' +" + ano;
      case 16: return " CONVERT(VARCHAR," + x + ", 103) ";
      case 17: return " CONVERT(VARCHAR," + x + ", 111) ";
      case 18: return " CONVERT(VARCHAR," + x + ", 103) + ' ' + CONVERT(VARCHAR," + x + ", 08) ";
      case 19: return " CONVERT(VARCHAR," + x + ", 111) + ' ' + CONVERT(VARCHAR," + x + ", 08) ";
      case 20: return " DATEPART(HOUR," + x + ") ";
      case 21: return " CONVERT(VARCHAR," + x + ", 08) ";
      case 22: return " CONVERT(INT," + x + ") ";
      case 23:
      case 24: return " CONVERT(MONEY," + x + ") ";
      case 25: return NomeDoMesSQLServer(x);
      case 26: return semestre;
      case 27: return bimestre;
      default: return {};
    }
  }
  return {};
}

}  // namespace data
