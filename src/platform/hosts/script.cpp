// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/script.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mouse.h"

namespace platform {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct NamedKey {
  const char *name;
  uint8_t ascii;
  uint8_t scan;
};
constexpr NamedKey kNamed[] = {
    {"esc", 27, scan::kEsc},
    {"escape", 27, scan::kEsc},
    {"enter", 13, scan::kEnter},
    {"return", 13, scan::kEnter},
    {"backspace", 8, scan::kBackspace},
    {"tab", 9, scan::kTab},
    {"space", ' ', scan::kSpace},
    {"semicolon", ';', 0x27},
    {"up", 0, scan::kUp},
    {"down", 0, scan::kDown},
    {"left", 0, scan::kLeft},
    {"right", 0, scan::kRight},
    {"home", 0, scan::kHome},
    {"end", 0, scan::kEnd},
    {"pgup", 0, scan::kPgUp},
    {"pageup", 0, scan::kPgUp},
    {"pgdn", 0, scan::kPgDn},
    {"pagedown", 0, scan::kPgDn},
    {"insert", 0, scan::kInsert},
    {"ins", 0, scan::kInsert},
    {"delete", 0, scan::kDelete},
    {"del", 0, scan::kDelete},
    {"f11", 0, scan::kF11},
    {"f12", 0, scan::kF12},
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool printable(char c) {
  return c >= 32 && c <= 126;
}

// A coordinate of a mouse line: a whole number of up to five digits.
bool parseCoordinate(std::string_view text, int *out) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *out = std::atoi(std::string(text).c_str());
  return true;
}

// "move X Y", "down left", "up right": the arguments of a mouse line.
std::optional<MouseAction> parseMouse(std::string_view arg, std::string *why) {
  const size_t space = arg.find_first_of(" \t");
  const std::string what = lowered(arg.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view{} : trimmed(arg.substr(space + 1));
  MouseAction a;
  if (what == "move") {
    const size_t gap = rest.find_first_of(" \t");
    if (gap == std::string_view::npos || !parseCoordinate(rest.substr(0, gap), &a.x) ||
        !parseCoordinate(trimmed(rest.substr(gap + 1)), &a.y)) {
      *why = "'mouse move' needs two whole numbers X Y, got '" + std::string(rest) + "'";
      return std::nullopt;
    }
    return a;
  }
  if (what == "down" || what == "up") {
    a.kind = what == "down" ? MouseAction::Down : MouseAction::Up;
    const std::string button = lowered(rest);
    if (button == "left") {
      a.button = mouse_button::kLeft;
    } else if (button == "right") {
      a.button = mouse_button::kRight;
    } else {
      *why = "'mouse " + what + "' needs left or right, got '" + std::string(rest) + "'";
      return std::nullopt;
    }
    return a;
  }
  *why =
      "unknown mouse event '" + std::string(arg) + "' (move X Y, down left|right, up left|right)";
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> keyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (!printable(c)) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(c), usScanCode(c)};
  }
  const std::string n = lowered(name);
  for (const NamedKey &k : kNamed)
    if (n == k.name) return KeyStroke{k.ascii, k.scan};
  if (n.size() >= 2 && n[0] == 'f') {
    const std::string digits = n.substr(1);
    if (digits == "1" || digits == "2" || digits == "3" || digits == "4" || digits == "5" ||
        digits == "6" || digits == "7" || digits == "8" || digits == "9" || digits == "10") {
      const int f = std::atoi(digits.c_str());
      return KeyStroke{0, static_cast<uint8_t>(scan::kF1 + f - 1)};
    }
  }
  if (n.size() == 6 && n.rfind("ctrl+", 0) == 0 && n[5] >= 'a' && n[5] <= 'z') {
    return KeyStroke{static_cast<uint8_t>(n[5] - 'a' + 1), usScanCode(n[5])};
  }
  return std::nullopt;
}

std::vector<KeyStroke> typedKeys(const Script &script, const ScriptEvent &event) {
  if (event.mouse || event.tap) return {};
  if (event.textLength == 0) return {event.key};
  std::vector<KeyStroke> keys;
  for (uint32_t i = 0; i < event.textLength; ++i)
    keys.push_back(*keyFromName(std::string_view(&script.text[event.textAt + i], 1)));
  return keys;
}

std::string shownText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) {
      out += "\\0";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<Script> parseScript(std::string_view text, char separator, const std::string &origin,
                                  std::string *error) {
  Script script;
  int64_t clockMs = 0;
  int number = 0;
  auto fail = [&](const std::string &message) -> std::optional<Script> {
    if (error) *error = shownText(origin + " " + std::to_string(number) + ": " + message);
    return std::nullopt;
  };

  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (raw.size() > kMaxScriptLineChars)
      return fail("longer than " + std::to_string(kMaxScriptLineChars) + " characters");
    const std::string_view item = trimmed(raw);
    if (item.empty() || item.front() == '#') continue;

    const size_t space = item.find_first_of(" \t");
    const std::string verb = lowered(item.substr(0, space));
    const std::string_view arg =
        space == std::string_view::npos ? std::string_view{} : trimmed(item.substr(space + 1));

    if (verb == "key") {
      if (arg.empty())
        return fail(separator == ';'
                        ? "'key' needs a key name (write ';' as 'key semicolon' in --keys)"
                        : "'key' needs a key name (write a space as 'key space')");
      auto k = keyFromName(arg);
      if (!k) return fail("unknown key '" + std::string(arg) + "'");
      script.events.push_back({clockMs, *k, number, std::nullopt});
    } else if (verb == "text") {
      if (arg.empty()) return fail("'text' needs the characters to type");
      for (char c : arg)
        if (!printable(c)) return fail("'text' can type only printable ASCII characters");
      if (script.text.size() + arg.size() > UINT32_MAX)
        return fail("the text lines add up to more than 4 GB");
      ScriptEvent e{clockMs, {}, number, std::nullopt};
      e.textAt = uint32_t(script.text.size());
      e.textLength = uint32_t(arg.size());
      script.text.append(arg);
      script.events.push_back(e);
    } else if (verb == "wait") {
      const std::string digits(arg);
      bool ok = !digits.empty() && digits.size() <= 12;
      for (char c : digits) ok = ok && c >= '0' && c <= '9';
      if (!ok) return fail("'wait' needs a whole number of milliseconds, got '" + digits + "'");
      clockMs += std::strtoll(digits.c_str(), nullptr, 10);
      if (clockMs > kMaxScriptMs)
        return fail("the waits add up to more than " + std::to_string(kMaxScriptMs) +
                    " ms (some 31 years)");
    } else if (verb == "mouse") {
      std::string why;
      const auto action = parseMouse(arg, &why);
      if (!action) return fail(why);
      script.events.push_back({clockMs, {}, number, action});
    } else if (verb == "tap") {
      const size_t gap = arg.find_first_of(" \t");
      TapAction t;
      if (gap == std::string_view::npos || !parseCoordinate(arg.substr(0, gap), &t.x) ||
          !parseCoordinate(trimmed(arg.substr(gap + 1)), &t.y))
        return fail("'tap' needs two whole numbers X Y, got '" + std::string(arg) + "'");
      ScriptEvent e{clockMs, {}, number, std::nullopt};
      e.tap = t;
      script.events.push_back(e);
    } else {
      return fail("unknown event '" + std::string(item) + "' (key, text, mouse, tap or wait)");
    }
  }
  script.endMs = clockMs;
  return script;
}

std::optional<std::string> readScriptFile(const std::string &path, std::string *error) {
  std::FILE *in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = "cannot read the input file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  size_t lineStart = 0, lines = 1;
  char chunk[65536];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, in);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') continue;
      ++lines;
      lineStart = text.size() + i + 1;
    }
    text.append(chunk, got);
    // A line that is already too long is refused here, before reading on.
    if (text.size() - lineStart > kMaxScriptLineChars) {
      std::fclose(in);
      *error = shownText(path) + " line " + std::to_string(lines) + ": longer than " +
               std::to_string(kMaxScriptLineChars) + " characters";
      return std::nullopt;
    }
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *error = "cannot read the input file " + path;
    return std::nullopt;
  }
  return text;
}

}  // namespace platform
