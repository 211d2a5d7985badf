/*
 * Formats and parses the writer's option text of space-separated options, rate=<number> and
 * prg=lrcp or prg=rlcp. It uses charconv, so the decimal point never depends on the locale.
 */
#include "codecs/jpeg2000/jpeg2000_options.h"

#include <charconv>
#include <cmath>

std::string J2kOptionText(double rate, TIEJ2kProgression progression) {
  // to_chars ignores the locale; fixed notation keeps small rates free of exponents.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed);
  // A conversion that does not fit the buffer leaves number empty, which is then written as 1 and,
  // with the suffix below, as 1.0.
  const std::string_view number(buf, res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf) : 0);
  std::string text = "rate=";
  text.append(number.empty() ? "1" : number);
  // Integral rates such as 2 print without a point, so ".0" is appended; non-finite values such as
  // inf are left as printed.
  if (std::isfinite(rate) && number.find('.') == std::string_view::npos) text.append(".0");
  text.append(progression == ioJ2kRLCP ? " prg=rlcp" : " prg=lrcp");
  return text;
}

bool ParseJ2kOptions(std::string_view text, TJ2kEncodeOptions& out) {
  // Settings are reset first, so a text without rate or prg yields lossless LRCP. A later
  // duplicate option overrides an earlier one, and a false return leaves whatever was parsed so
  // far.
  out = TJ2kEncodeOptions{};
  while (!text.empty()) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t end = text.find(' ');
    const std::string_view option = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    if (option.starts_with("rate=")) {
      const std::string_view value = option.substr(5);
      double rate = 0;
      const auto res = std::from_chars(value.data(), value.data() + value.size(), rate);
      if (res.ec != std::errc() || res.ptr != value.data() + value.size()) return false;
      // A rate of 1 or more keeps everything, 0 and below means no limit: both lossless.
      out.Ratio = (std::isfinite(rate) && rate > 0 && rate < 1) ? 1 / rate : 0;
    } else if (option == "prg=lrcp") {
      out.Progression = ioJ2kLRCP;
    } else if (option == "prg=rlcp") {
      out.Progression = ioJ2kRLCP;
    } else {
      return false;
    }
  }
  return true;
}
