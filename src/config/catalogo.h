// The settings catalogue as data: one descriptor per key (section, key,
// default, read size, reading rule and the field it fills), and one loader that
// runs a table of them in order. configINI's loading is its table; adding a
// setting is adding a line to it.
//
// Reading rules (how the text read from the file becomes the field):
//   Texto         the text as read.
//   SimNaoN       yes unless the text is exactly "NAO" (so a missing key is yes
//                 only when its default is "SIM"); read with size 4.
//   SimNaoS       yes only when the text is exactly "SIM"; read with size 4.
//   Inteiro16/32  the text converted to a 16/32-bit integer, halves to even.
//   Duplo, Moeda  the text converted to a double or to a four-decimal currency
//                 value, in the regional number format ("1.234,5").
//   DuasLeituras  the yes/no keys older installations stored as "0"/"1": read
//                 once with size 3 and a numeric default, once with size 4 and a
//                 textual default, and combined by the key's own rule. A stored
//                 "SIM"/"NAO" reaches the first reading as "SI"/"NA" and decides
//                 through the second; a stored "0"/"1" decides through the first.
//   Passo         no key: a rule that ties fields together, run at its place in
//                 the table.
// Tests compare exactly, letter case included. A conversion that fails (text
// that is not a number, a number out of range) leaves the field as it was, and
// the loading goes on with the next line: one bad key never stops the others.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "vb/currency.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace config::catalogo {

enum class Leitura { Texto, SimNaoN, SimNaoS, Inteiro16, Inteiro32, Duplo, Moeda, DuasLeituras, Passo };

// One side of a double reading's rule: "is X" or "is not X".
struct Teste {
  bool igual;
  std::string_view valor;
  bool operator()(std::string_view lido) const { return (lido == valor) == igual; }
};
constexpr Teste Eh(std::string_view v) { return {true, v}; }
constexpr Teste NaoEh(std::string_view v) { return {false, v}; }

// The rule of a double reading: first test, "or"/"and", second test.
struct Combinacao {
  Teste primeira{};
  bool ou = false;
  Teste segunda{};
  bool operator()(std::string_view lido1, std::string_view lido2) const {
    return ou ? (primeira(lido1) || segunda(lido2)) : (primeira(lido1) && segunda(lido2));
  }
};
constexpr Combinacao operator||(Teste a, Teste b) { return {a, true, b}; }
constexpr Combinacao operator&&(Teste a, Teste b) { return {a, false, b}; }

template <class T>
struct Descritor {
  using Campo = std::variant<std::monostate, std::string T::*, bool T::*, int16_t T::*,
                             int32_t T::*, double T::*, vb::Currency T::*>;

  std::string_view secao;
  std::string_view chave;
  std::string_view padrao;   // the first reading's default for DuasLeituras
  int32_t maxSize = 0;
  Leitura leitura = Leitura::Texto;
  Campo campo{};
  std::string_view padrao2;  // DuasLeituras: the second reading's default
  Combinacao regra{};        // DuasLeituras
  void (*passo)(T&) = nullptr;  // Passo
};

template <class T>
constexpr Descritor<T> Linha(std::string_view s, std::string_view k, std::string_view padrao,
                             int32_t maxSize, Leitura leitura, typename Descritor<T>::Campo campo) {
  Descritor<T> d;
  d.secao = s;
  d.chave = k;
  d.padrao = padrao;
  d.maxSize = maxSize;
  d.leitura = leitura;
  d.campo = campo;
  return d;
}

// Builders, one per rule, so that a table line names its rule and the field's
// type is checked against it.
template <class T>
constexpr Descritor<T> Texto(std::string_view s, std::string_view k, int32_t maxSize,
                             std::string_view padrao, std::string T::*campo) {
  return Linha<T>(s, k, padrao, maxSize, Leitura::Texto, campo);
}
template <class T>
constexpr Descritor<T> SimNaoN(std::string_view s, std::string_view k, std::string_view padrao,
                               bool T::*campo) {
  return Linha<T>(s, k, padrao, 4, Leitura::SimNaoN, campo);
}
template <class T>
constexpr Descritor<T> SimNaoS(std::string_view s, std::string_view k, std::string_view padrao,
                               bool T::*campo) {
  return Linha<T>(s, k, padrao, 4, Leitura::SimNaoS, campo);
}
template <class T>
constexpr Descritor<T> Inteiro16(std::string_view s, std::string_view k, int32_t maxSize,
                                 std::string_view padrao, int16_t T::*campo) {
  return Linha<T>(s, k, padrao, maxSize, Leitura::Inteiro16, campo);
}
template <class T>
constexpr Descritor<T> Inteiro32(std::string_view s, std::string_view k, int32_t maxSize,
                                 std::string_view padrao, int32_t T::*campo) {
  return Linha<T>(s, k, padrao, maxSize, Leitura::Inteiro32, campo);
}
template <class T>
constexpr Descritor<T> Duplo(std::string_view s, std::string_view k, int32_t maxSize,
                             std::string_view padrao, double T::*campo) {
  return Linha<T>(s, k, padrao, maxSize, Leitura::Duplo, campo);
}
template <class T>
constexpr Descritor<T> Moeda(std::string_view s, std::string_view k, int32_t maxSize,
                             std::string_view padrao, vb::Currency T::*campo) {
  return Linha<T>(s, k, padrao, maxSize, Leitura::Moeda, campo);
}
template <class T>
constexpr Descritor<T> DuasLeituras(std::string_view s, std::string_view k, bool T::*campo,
                                    std::string_view padrao1, std::string_view padrao2,
                                    Combinacao regra) {
  Descritor<T> d = Linha<T>(s, k, padrao1, 3, Leitura::DuasLeituras, campo);
  d.padrao2 = padrao2;
  d.regra = regra;
  return d;
}
template <class T>
constexpr Descritor<T> Passo(void (*passo)(T&)) {
  Descritor<T> d;
  d.leitura = Leitura::Passo;
  d.passo = passo;
  return d;
}

// Runs a table over obj. ler(secao, chave, padrao, maxSize) reads one value as
// text (configINI's GetStringINI with the suite's file name). Never raises a
// vb::Error: a line that fails leaves its field unchanged.
template <class T, class Ler>
void Carregar(T& obj, std::span<const Descritor<T>> tabela, Ler&& ler) {
  for (const Descritor<T>& d : tabela) {
    try {
      if (d.leitura == Leitura::Passo) {
        d.passo(obj);
        continue;
      }
      std::string s(d.secao), k(d.chave);
      std::string lido = ler(s, k, std::string(d.padrao), d.maxSize);
      switch (d.leitura) {
        case Leitura::Texto: obj.*std::get<std::string T::*>(d.campo) = std::move(lido); break;
        case Leitura::SimNaoN: obj.*std::get<bool T::*>(d.campo) = lido != "NAO"; break;
        case Leitura::SimNaoS: obj.*std::get<bool T::*>(d.campo) = lido == "SIM"; break;
        case Leitura::Inteiro16: obj.*std::get<int16_t T::*>(d.campo) = vb::CInt(lido); break;
        case Leitura::Inteiro32: obj.*std::get<int32_t T::*>(d.campo) = vb::CLng(lido); break;
        case Leitura::Duplo: obj.*std::get<double T::*>(d.campo) = vb::CDbl(lido); break;
        case Leitura::Moeda: obj.*std::get<vb::Currency T::*>(d.campo) = vb::CCur(lido); break;
        case Leitura::DuasLeituras: {
          std::string lido2 = ler(s, k, std::string(d.padrao2), 4);
          obj.*std::get<bool T::*>(d.campo) = d.regra(lido, lido2);
          break;
        }
        case Leitura::Passo: break;
      }
    } catch (const vb::Error&) {
      // The field keeps the value it had; the next line runs.
    }
  }
}

}  // namespace config::catalogo
