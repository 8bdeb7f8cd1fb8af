/*
 * Writes JSON values as text with configurable separators, key order and escaping, and reads text
 * back without throwing on bad syntax. Both directions apply the same nesting limit before any
 * recursive work: escribir_json walks the value and leer_json scans the raw text. After that
 * check, escribir recurses through the value, appending to a single string, and sends keys and
 * strings alike through escribir_cadena.
 */
#include "nucleo/json.h"

#include <algorithm>
#include <cstdio>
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

// Anidamiento del texto, contado sin recursión y sin mirar dentro de las cadenas.
bool texto_demasiado_anidado(const std::string& texto) {
  int nivel = 0;
  bool en_cadena = false, escapado = false;
  for (char c : texto) {
    // Brackets inside a string do not count, and an escaped quote does not close it; otherwise a
    // text like "[[[" would add levels.
    if (en_cadena) {
      if (escapado)
        escapado = false;
      else if (c == '\\')
        escapado = true;
      else if (c == '"')
        en_cadena = false;
      continue;
    }
    if (c == '"')
      en_cadena = true;
    else if (c == '[' || c == '{') {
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

std::optional<Json> leer_json(const std::string& texto) {
  // Copiar o escribir un valor es recursivo: lo demasiado hondo se rechaza antes de armarlo.
  if (texto_demasiado_anidado(texto)) return std::nullopt;
  // The false turns off exceptions: invalid text yields a discarded value, checked next.
  Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace bruvela
