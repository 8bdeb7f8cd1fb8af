#include "nucleo/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "nucleo/errores.h"
#include "nucleo/numeros.h"

namespace bruvela {

namespace {

void escribir_cadena(std::string& out, const std::string& s, bool solo_ascii) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
      ++i;
      continue;
    }
    // Without solo_ascii, multibyte UTF-8 sequences pass through here unchanged, one byte at a
    // time.
    if (c < 0x80 || !solo_ascii) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Decodifica UTF-8 y escribe \uXXXX (pares sustitutos fuera del plano básico).
    unsigned cp = 0;
    int largo = 1;
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      largo = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      largo = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      largo = 4;
    } else {
      cp = 0xFFFD;
      largo = 1;
    }
    if (i + static_cast<std::size_t>(largo) > s.size()) {
      cp = 0xFFFD;
      largo = 1;
    } else
      for (int k = 1; k < largo; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(largo);
    char b[16];
    // Surrogate pair, for example U+1F600: minus 0x10000 leaves 0xF600, whose high bits 0x3D give
    // d83d and whose low ten bits 0x200 give de00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      std::snprintf(b, sizeof b, "\\u%04x\\u%04x", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
    } else {
      std::snprintf(b, sizeof b, "\\u%04x", cp);
    }
    out += b;
  }
  out += '"';
}

// Por dónde van las cadenas de un texto JSON: dentro() es true para cada byte de una cadena, con sus comillas.
struct RastroDeCadenas {
  bool en_cadena = false, escapado = false;
  bool dentro(char c) {
    if (en_cadena) {
      if (escapado)
        escapado = false;
      else if (c == '\\')
        escapado = true;
      else if (c == '"')
        en_cadena = false;
      return true;
    }
    en_cadena = c == '"';
    return en_cadena;
  }
};

// Anidamiento del texto, contado sin recursión y sin mirar dentro de las cadenas.
bool texto_demasiado_anidado(const std::string& texto) {
  int nivel = 0;
  RastroDeCadenas cadenas;
  for (char c : texto) {
    if (cadenas.dentro(c)) continue;
    if (c == '[' || c == '{') {
      if (++nivel > PROFUNDIDAD_MAXIMA_JSON) return true;
    } else if (c == ']' || c == '}')
      --nivel;
  }
  return false;
}

// Lo mismo sobre un valor ya armado, con una pila propia.
bool valor_demasiado_anidado(const Json& raiz) {
  // The root is level 1, matching the text scan, so 64 nested arrays pass and 65 do not. The
  // pointers stay valid because the tree is not modified during the walk.
  std::vector<std::pair<const Json*, int>> pendientes{{&raiz, 1}};
  while (!pendientes.empty()) {
    auto [v, nivel] = pendientes.back();
    pendientes.pop_back();
    if (!v->is_structured()) continue;
    if (nivel > PROFUNDIDAD_MAXIMA_JSON) return true;
    for (const auto& hijo : *v)
      if (hijo.is_structured()) pendientes.emplace_back(&hijo, nivel + 1);
  }
  return false;
}

// Lo que ocupa un número que no cupo mientras el texto se lee; después se cambia por la marca.
constexpr std::string_view EN_LUGAR_DEL_NUMERO = R"("\u0000\u0001fuera-de-rango")";
const std::string MARCA_LEIDA(
    "\0\x01"
    "fuera-de-rango",
    16);

bool es_digito(char c) { return c >= '0' && c <= '9'; }
// Lo que puede seguir dentro de un número o de NaN/Infinity.
bool de_numero(char c) {
  return es_digito(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' || c == '.';
}

// Si un número que sí es demasiado grande o demasiado chico para un double es de los chicos (1e-400):
// esos se leen como cero. Se estima el exponente decimal de la primera cifra que no es cero.
bool es_diminuto(std::string_view t) {
  std::size_t i = t.empty() || t[0] != '-' ? 0 : 1;
  long long exponente = 0;
  bool visto = false;
  long long enteras = 0, ceros_fraccion = 0;
  for (; i < t.size() && es_digito(t[i]); ++i) {
    if (t[i] != '0') visto = true;
    if (visto) ++enteras;
  }
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && es_digito(t[i]); ++i) {
      if (t[i] != '0') visto = true;
      if (!visto) ++ceros_fraccion;
    }
  if (!visto) return true;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool negativo = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    for (; i < t.size() && es_digito(t[i]); ++i) exponente = std::min(exponente * 10 + (t[i] - '0'), 1000000000LL);
    if (negativo) exponente = -exponente;
  }
  const long long primera = enteras > 0 ? enteras - 1 : -ceros_fraccion - 1;
  return primera + exponente < 0;
}

// Un número del texto que ni un double ni un entero de 64 bits guardan, o NaN e Infinity (que
// escribe Python). Lo que no tiene forma de número se deja: el lector dirá que no es JSON.
bool no_cabe(std::string_view t) {
  if (t == "NaN" || t == "Infinity" || t == "-Infinity") return true;
  if (t.empty() || (t[0] != '-' && !es_digito(t[0]))) return false;
  const char* fin = t.data() + t.size();
  if (t.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t i = 0;
    auto r = std::from_chars(t.data(), fin, i);
    if (r.ec != std::errc::result_out_of_range) return false;
    std::uint64_t u = 0;
    return t[0] == '-' || std::from_chars(t.data(), fin, u).ec == std::errc::result_out_of_range;
  }
  double d = 0;
  auto r = std::from_chars(t.data(), fin, d);
  return r.ec == std::errc::result_out_of_range && !es_diminuto(t);
}

// El texto con cada número que no cabe cambiado por un texto de relleno; nullopt si no había ninguno.
std::optional<std::string> sin_numeros_que_no_caben(const std::string& texto) {
  std::optional<std::string> r;
  std::size_t copiado = 0;
  RastroDeCadenas cadenas;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (cadenas.dentro(c)) continue;
    if (c != '-' && c != 'N' && c != 'I' && !es_digito(c)) continue;
    std::size_t j = i;
    while (j < texto.size() && de_numero(texto[j])) ++j;
    if (no_cabe(std::string_view(texto).substr(i, j - i))) {
      if (!r) r.emplace();
      r->append(texto, copiado, i - copiado);
      r->append(EN_LUGAR_DEL_NUMERO);
      copiado = j;
    }
    i = j - 1;
  }
  if (r) r->append(texto, copiado, std::string::npos);
  return r;
}

void marcar_fuera_de_rango(Json& raiz) {
  std::vector<Json*> pendientes{&raiz};
  while (!pendientes.empty()) {
    Json* v = pendientes.back();
    pendientes.pop_back();
    if (v->is_string() && v->get_ref<const std::string&>() == MARCA_LEIDA)
      *v = Json::binary({});
    else if (v->is_structured())
      for (Json& hijo : *v) pendientes.push_back(&hijo);
  }
}

void escribir(std::string& out, const Json& v, const FormatoJson& f) {
  switch (v.type()) {
    case Json::value_t::null:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      break;
    // Unsigned values have their own branch because those above the int64 maximum would not fit in
    // the signed one.
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      out += repr_python(v.get<double>());
      break;
    case Json::value_t::string:
      escribir_cadena(out, v.get_ref<const std::string&>(), f.solo_ascii);
      break;
    case Json::value_t::array: {
      out += '[';
      bool primero = true;
      for (const auto& e : v) {
        if (!primero) out += f.separador_items;
        primero = false;
        escribir(out, e, f);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      std::vector<const std::string*> claves;
      for (auto it = v.begin(); it != v.end(); ++it) claves.push_back(&it.key());
      // Pointers are sorted, not the value itself, which keeps its insertion order. The comparison
      // is by bytes, so "Z" goes before "a".
      if (f.ordenar_claves) std::sort(claves.begin(), claves.end(), [](auto* a, auto* b) { return *a < *b; });
      bool primero = true;
      for (const std::string* k : claves) {
        if (!primero) out += f.separador_items;
        primero = false;
        escribir_cadena(out, *k, f.solo_ascii);
        out += f.separador_clave;
        escribir(out, v.at(*k), f);
      }
      out += '}';
      break;
    }
    default:
      out += "null";
      break;
  }
}

}  // namespace

std::string escribir_json(const Json& valor, const FormatoJson& formato) {
  // El escritor es recursivo: un valor tan hondo desbordaría la pila.
  if (valor_demasiado_anidado(valor))
    throw ErrorValidacion(QStringLiteral("El dato tiene demasiados niveles anidados para guardarlo."));
  std::string out;
  escribir(out, valor, formato);
  return out;
}

// {"b": 1, "a": [2, 3]} comes out as {"a":[2,3],"b":1}, so key insertion order does not affect the
// text.
std::string json_canonico(const Json& valor) { return escribir_json(valor, FormatoJson{false, true, ",", ":"}); }

std::optional<Json> leer_json(const std::string& texto, NumerosFueraDeRango fuera_de_rango, FallaJson* falla) {
  // Copiar o escribir un valor es recursivo: lo demasiado hondo se rechaza antes de armarlo.
  if (texto_demasiado_anidado(texto)) {
    if (falla) *falla = {.demasiado_hondo = true};
    return std::nullopt;
  }
  std::optional<std::string> rellenado;
  if (fuera_de_rango == NumerosFueraDeRango::marcar) rellenado = sin_numeros_que_no_caben(texto);
  const std::string& leido = rellenado ? *rellenado : texto;
  if (!falla) {
    Json j = Json::parse(leido, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    if (rellenado) marcar_fuera_de_rango(j);
    return j;
  }
  try {
    Json j = Json::parse(leido);
    if (rellenado) marcar_fuera_de_rango(j);
    return j;
  } catch (const Json::parse_error& e) {
    *falla = {.byte = e.byte};
  } catch (const Json::exception&) {
    *falla = {};
  }
  return std::nullopt;
}

bool es_fuera_de_rango(const Json& valor) { return valor.is_binary(); }

bool trae_fuera_de_rango(const Json& valor) {
  std::vector<const Json*> pendientes{&valor};
  while (!pendientes.empty()) {
    const Json* v = pendientes.back();
    pendientes.pop_back();
    if (es_fuera_de_rango(*v)) return true;
    if (v->is_structured())
      for (const Json& hijo : *v) pendientes.push_back(&hijo);
  }
  return false;
}

}  // namespace bruvela
