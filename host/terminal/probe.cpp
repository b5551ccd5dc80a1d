#include "host/terminal/probe.hpp"

#include <algorithm>

namespace host::terminal {
namespace {

constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// Whether the device attributes parameters ("62;4;22") list 4, sixel graphics.
bool lists_sixel(std::string_view parameters) {
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    if (parameters.substr(start, end - start) == "4") return true;
    start = end + 1;
  }
  return false;
}

int to_int(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || value > 100000) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

AskKitty ask_kitty_for(const char* term) {
  const std::string_view name = term ? term : "";
  return name.starts_with("linux") ? AskKitty::no : AskKitty::yes;
}

std::string graphics_probe_query(AskKitty kitty) {
  std::string query = kitty == AskKitty::yes ? std::string(kKittyQuery) : std::string();
  return query + std::string(kCellSizeQuery) + std::string(kDeviceAttributesQuery);
}

ProbeReply parse_probe_reply(std::string_view bytes) {
  ProbeReply reply;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("\x1b[?")) {
      const std::size_t end = rest.find_first_not_of("0123456789;", 3);
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;  // unfinished: not complete yet
        break;
      }
      if (rest[end] == 'c') {
        reply.complete = true;
        reply.support.sixel = lists_sixel(rest.substr(3, end - 3));
        at += end + 1;
        continue;
      }
    }
    // The cell size: "ESC [ 6 ; height ; width t".
    if (rest.starts_with("\x1b[6;")) {
      const std::size_t end = rest.find_first_not_of("0123456789;", 4);
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;
        break;
      }
      if (rest[end] == 't') {
        const std::string_view numbers = rest.substr(4, end - 4);
        const std::size_t split = numbers.find(';');
        if (split != std::string_view::npos) {
          reply.support.cell_height_px = to_int(numbers.substr(0, split));
          reply.support.cell_width_px = to_int(numbers.substr(split + 1));
        }
        at += end + 1;
        continue;
      }
    }
    if (rest.starts_with("\x1b_G")) {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;
        break;
      }
      const std::string_view body = rest.substr(3, end - 3);
      if (body.find(";OK") != std::string_view::npos) reply.support.kitty = true;
      at += end + 2;
      continue;
    }
    reply.other_bytes += bytes[at];
    ++at;
  }
  return reply;
}

}  // namespace host::terminal
