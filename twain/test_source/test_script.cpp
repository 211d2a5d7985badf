/*
 * Reads the test source's script, a line-oriented text where '#' starts a comment and the first
 * word picks the setting. ParseTestScript splits each line into words plus the trimmed rest after
 * the first word, and ParseLine applies the setting, handing capabilities to ParseCap and pages to
 * ParsePage. The first bad line stops parsing with its number and reason. LoadTestScript takes the
 * script file from an environment variable, or builds defaults with one default page when it is
 * unset.
 */
#include "twain/test_source/test_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "twain/protocol/twain_names.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole word must parse as a finite number: '12x', 'inf' and the empty string fail.
bool Number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0 && std::isfinite(v);
}

bool Integer(const std::string& s, long min, long max, long& v) {
  double d;
  // Integral values in [min, max] only: '2.0' gives 2, '2.5' fails.
  if (!Number(s, d) || d < min || d > max || d != std::trunc(d)) return false;
  v = static_cast<long>(d);
  return true;
}

std::optional<TW_UINT16> ItemType(const std::string& s) {
  static const std::map<std::string, TW_UINT16> types = {
      {"int8", TWTY_INT8},   {"int16", TWTY_INT16},   {"int32", TWTY_INT32}, {"uint8", TWTY_UINT8},
      {"uint16", TWTY_UINT16}, {"uint32", TWTY_UINT32}, {"bool", TWTY_BOOL},   {"fix32", TWTY_FIX32},
      {"str255", TWTY_STR255}};
  auto it = types.find(Lower(s));
  if (it == types.end()) return std::nullopt;
  return it->second;
}

// cap <CAP> none | <kind> <type> ...
bool ParseCap(const std::vector<std::string>& w, TTestScript& script, std::string& why) {
  // Each failure sets why and answers false through the comma operator.
  if (w.size() < 3) return why = "cap needs a capability and a kind", false;
  const auto cap = CapabilityByName(w[1]);
  if (!cap) return why = "unknown capability " + w[1], false;
  const std::string kind = Lower(w[2]);
  // 'none' stores an empty entry for the capability; no further words are read.
  if (kind == "none") {
    script.Caps[*cap] = std::nullopt;
    return true;
  }
  if (w.size() < 4) return why = "cap needs an item type", false;
  const auto type = ItemType(w[3]);
  if (!type) return why = "unknown item type " + w[3], false;
  TCapValue v;
  v.ItemType = *type;
  std::vector<double> nums;
  for (size_t i = 4; i < w.size(); ++i) {
    double d;
    // 'readonly' may stand anywhere after the type and is never taken as a value or as text.
    if (w[i] == "readonly") {
      v.ReadOnly = true;
      continue;
    }
    if (*type == TWTY_STR255) {
      // String words are rejoined with single spaces, so the script's own spacing is lost.
      v.Text += (v.Text.empty() ? "" : " ") + w[i];
      continue;
    }
    if (!Number(w[i], d)) return why = "not a number: " + w[i], false;
    nums.push_back(d);
  }
  if (kind == "onevalue") {
    v.ConType = TWON_ONEVALUE;
    // A string onevalue may have no number; its value is the joined text.
    if (*type != TWTY_STR255 && nums.size() != 1) return why = "onevalue takes one value", false;
    if (!nums.empty()) v.Current = v.Default = nums[0];
  } else if (kind == "enum") {
    v.ConType = TWON_ENUMERATION;
    // E.g. 'cap X enum uint16 2 1 2 3' makes 2 current and default, with values 1, 2 and 3.
    if (nums.size() < 2) return why = "enum takes a current value and the values", false;
    v.Current = v.Default = nums[0];
    v.Values.assign(nums.begin() + 1, nums.end());
  } else if (kind == "array") {
    v.ConType = TWON_ARRAY;
    v.Values = nums;
  } else if (kind == "range") {
    v.ConType = TWON_RANGE;
    // Exactly four numbers: '0 100 10 50' gives min 0, max 100, step 10, current 50.
    if (nums.size() != 4) return why = "range takes min max step current", false;
    v.Min = nums[0];
    v.Max = nums[1];
    v.Step = nums[2];
    v.Current = v.Default = nums[3];
  } else {
    // The kind is checked only after every value was read, so a bad number is reported before a
    // bad kind.
    return why = "unknown container kind " + w[2], false;
  }
  script.Caps[*cap] = v;
  return true;
}

// page <w> <h> <bw|gray|rgb> <depth> [dpi=X[,Y]] [unknownlength] [bitfields] [caption=text]
bool ParsePage(const std::vector<std::string>& w, TTestScript& script, std::string& why) {
  if (w.size() < 5) return why = "page needs width, height, type and depth", false;
  TTestPage p;
  long width, height, depth;
  if (!Integer(w[1], 1, 20000, width) || !Integer(w[2], 1, 20000, height))
    return why = "page size must be 1..20000", false;
  p.Width = static_cast<int32_t>(width);
  p.Height = static_cast<int32_t>(height);
  const std::string type = Lower(w[3]);
  if (type == "bw") p.PixelType = TWPT_BW;
  else if (type == "gray") p.PixelType = TWPT_GRAY;
  else if (type == "rgb") p.PixelType = TWPT_RGB;
  else return why = "pixel type must be bw, gray or rgb", false;
  if (!Integer(w[4], 1, 48, depth)) return why = "bad depth " + w[4], false;
  p.Depth = static_cast<int>(depth);
  // Allowed pairs: bw 1; gray 4, 8 or 16; rgb 16, 24, 32 or 48.
  const bool valid = (p.PixelType == TWPT_BW && p.Depth == 1) ||
                     (p.PixelType == TWPT_GRAY && (p.Depth == 4 || p.Depth == 8 || p.Depth == 16)) ||
                     (p.PixelType == TWPT_RGB && (p.Depth == 16 || p.Depth == 24 || p.Depth == 32 || p.Depth == 48));
  if (!valid) return why = "depth " + w[4] + " does not go with " + w[3], false;
  for (size_t i = 5; i < w.size(); ++i) {
    // Options are key or key=value; keys ignore case and values keep it, and since words split at
    // blanks a caption cannot contain spaces.
    const std::string key = Lower(w[i].substr(0, w[i].find('=')));
    const std::string value = w[i].find('=') == std::string::npos ? "" : w[i].substr(w[i].find('=') + 1);
    if (key == "dpi") {
      const size_t comma = value.find(',');
      if (!Number(value.substr(0, comma), p.XDpi) || p.XDpi <= 0) return why = "bad dpi", false;
      // 'dpi=300' sets both axes; 'dpi=300,600' sets X to 300 and Y to 600.
      p.YDpi = p.XDpi;
      if (comma != std::string::npos && (!Number(value.substr(comma + 1), p.YDpi) || p.YDpi <= 0))
        return why = "bad dpi", false;
    } else if (key == "unknownlength") {
      p.UnknownLength = true;
    } else if (key == "bitfields") {
      p.Bitfields565 = true;
    } else if (key == "caption") {
      p.Caption = value;
    } else {
      return why = "unknown page option " + w[i], false;
    }
  }
  script.Pages.push_back(p);
  return true;
}

bool ParseLine(const std::vector<std::string>& w, const std::string& rest, TTestScript& script, std::string& why) {
  const std::string word = Lower(w[0]);
  long n;
  if (word == "name") {
    if (rest.empty()) return why = "name is empty", false;
    // Uses the rest of the line, so a name may contain spaces.
    script.Name = rest;
  } else if (word == "xfermech") {
    // Each xfermech line replaces the earlier list and keeps the order given.
    script.Mechanisms.clear();
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string m = Lower(w[i]);
      if (m == "native") script.Mechanisms.push_back(TWSX_NATIVE);
      else if (m == "memory") script.Mechanisms.push_back(TWSX_MEMORY);
      else return why = "transfer mechanism must be native or memory", false;
    }
    if (script.Mechanisms.empty()) return why = "xfermech names no mechanism", false;
  } else if (word == "flavor" && w.size() == 2 && (Lower(w[1]) == "vanilla" || Lower(w[1]) == "chocolate")) {
    script.VanillaOnly = Lower(w[1]) == "vanilla";
  } else if (word == "buffer" && w.size() == 2 && Integer(w[1], 64, 64 << 20, n)) {
    script.Buffer = static_cast<TW_UINT32>(n);
  } else if (word == "pending" && w.size() == 2 && Lower(w[1]) == "unknown") {
    script.PendingUnknown = true;
  } else if (word == "checkstatus" && w.size() == 2 && Lower(w[1]) == "enableds") {
    script.CheckStatusOnEnable = true;
  } else if (word == "checkstatus" && w.size() == 3 && Lower(w[1]) == "set") {
    const auto cap = CapabilityByName(w[2]);
    if (!cap) return why = "unknown capability " + w[2], false;
    script.CheckStatusOnSet.push_back(*cap);
  } else if (word == "fail" && (w.size() == 4 || w.size() == 6)) {
    TTestFailure f{};
    const std::string group = Lower(w[1]);
    if (group == "control" || group == "dg_control") f.Group = DG_CONTROL;
    else if (group == "image" || group == "dg_image") f.Group = DG_IMAGE;
    else return why = "group must be control or image", false;
    const auto dat = DatByName(w[2]);
    const auto msg = MsgByName(w[3]);
    if (!dat || !msg) return why = "unknown triplet " + w[2] + " " + w[3], false;
    f.Dat = *dat;
    f.Msg = *msg;
    if (w.size() == 6) {
      // A failure may be limited to one page number, 1 to 100000.
      if (Lower(w[4]) != "page" || !Integer(w[5], 1, 100000, n)) return why = "expected page <n>", false;
      f.Page = static_cast<int>(n);
    }
    script.Failures.push_back(f);
  } else if (word == "closedsreq" && w.size() == 3 && Lower(w[1]) == "after" && Integer(w[2], 0, 100000, n)) {
    script.CloseRequestAfter = static_cast<int>(n);
  } else if (word == "cap") {
    return ParseCap(w, script, why);
  } else if (word == "log" && !rest.empty()) {
    script.LogPath = rest;
  } else if (word == "page") {
    return ParsePage(w, script, why);
  } else {
    return why = "cannot read '" + w[0] + "' here", false;
  }
  return true;
}

}  // namespace

bool ParseTestScript(const std::string& text, TTestScript& script, std::string& error) {
  script = TTestScript{};
  // Pages are emptied after the reset, so a script without page lines yields no pages.
  script.Pages.clear();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // '#' anywhere ends the line's content, so names, captions and paths cannot contain it.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    // rest is what follows the first occurrence of the first word, trimmed of blanks, with a
    // trailing carriage return from CRLF files dropped too.
    std::string rest = line.substr(line.find(w[0]) + w[0].size());
    rest.erase(0, rest.find_first_not_of(" \t"));
    rest.erase(rest.find_last_not_of(" \t\r") + 1);
    std::string why;
    if (!ParseLine(w, rest, script, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

bool LoadTestScript(TTestScript& script, std::string& error) {
  // An unset or empty variable gives the default script plus one default page; a path that cannot
  // be opened is an error.
  const char* path = std::getenv("ZENTRIX_TWAIN_TEST_SCRIPT");
  if (path == nullptr || *path == 0) {
    script = TTestScript{};
    script.Pages.push_back(TTestPage{});
    return true;
  }
  std::ifstream file(path);
  if (!file) {
    error = std::string("cannot open ") + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return ParseTestScript(text.str(), script, error);
}
