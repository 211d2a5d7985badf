/*
 * Produces placeable WMF fixtures with libUEMF's WMF functions. TWmf writes the header, a 400 x
 * 300 window and a near-white background rectangle. Each fixture body then appends records, and
 * Finish writes the end record, completes the file and reads it back. Every fixture is marked as
 * not enhanced.
 */
#include <uwmf.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/codec_metafile/peer_fixtures.h"

namespace {

TBytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

U_RECT16 Rect(int l, int t, int r, int b) {
  return U_RECT16_set(point16_set(static_cast<int16_t>(l), static_cast<int16_t>(t)),
                      point16_set(static_cast<int16_t>(r), static_cast<int16_t>(b)));
}
U_COLORREF Rgb(int r, int g, int b) { return colorref3_set(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)); }

// One placeable WMF under construction: 400 x 300 logical units at 96 per inch.
class TWmf {
 public:
  explicit TWmf(const std::string& path) : path_(path) {
    wmf_start(path.c_str(), 1 << 16, 1 << 16, &wt_);
    wmf_htable_create(128, 128, &wht_);
    // The size is given in inches, 400 / 96 by 300 / 96, at 96 units per inch, which matches the
    // 400 x 300 window set below.
    U_PAIRF* size = U_PAIRF_set(400 / 96.0f, 300 / 96.0f);
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, 96)), wt_, U_REC_FREE);
    std::free(size);
    Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    Add(U_WMRSETWINDOWEXT_set(point16_set(400, 300)));
    // libwmf crops its picture to what is drawn: a near-white sheet over the whole window
    // keeps both renderers on the same frame.
    Brush(U_BS_SOLID, Rgb(254, 254, 254));
    // The background brush stays selected, so a fixture that draws before choosing its own brush
    // fills with near-white.
    Add(U_WMRRECTANGLE_set(Rect(0, 0, 400, 300)));
  }
  ~TWmf() {
    // Only the handle table is released here; Finish releases the tracker.
    if (wht_ != nullptr) wmf_htable_free(&wht_);
  }
  // Records are appended with U_REC_FREE, so each buffer from a *_set call is passed straight in
  // and not reused here.
  void Add(char* rec) { wmf_append(reinterpret_cast<U_METARECORD*>(rec), wt_, U_REC_FREE); }
  WMFHANDLES* Handles() { return wht_; }
  void Brush(int style, U_COLORREF c, int hatch = 0) {
    uint32_t ih;
    Add(wcreatebrushindirect_set(&ih, wht_, U_WLOGBRUSH_set(static_cast<uint16_t>(style), c, static_cast<uint16_t>(hatch))));
    Add(wselectobject_set(ih, wht_));
  }
  void Pen(int style, int width, U_COLORREF c) {
    uint32_t ih;
    Add(wcreatepenindirect_set(&ih, wht_, U_PEN_set(static_cast<uint16_t>(style), static_cast<uint16_t>(width), c)));
    Add(wselectobject_set(ih, wht_));
  }
  // This must be the last call: it writes the end record, completes and frees the tracker, and
  // reads the file back.
  TBytes Finish() {
    Add(U_WMREOF_set());
    wmf_finish(wt_);
    wmf_free(&wt_);
    return ReadFile(path_);
  }

 private:
  std::string path_;
  WMFTRACK* wt_ = nullptr;
  WMFHANDLES* wht_ = nullptr;
};

}  // namespace

std::vector<TPeerFixture> WmfPeerFixtures(const std::string& dir) {
  std::vector<TPeerFixture> out;
  auto make = [&](const char* name, bool text, const std::function<void(TWmf&)>& body, bool faithful = true) {
    // Each fixture's file is dir/name.wmf.
    TWmf w(dir + "/" + name + ".wmf");
    body(w);
    out.push_back({name, w.Finish(), false, text, faithful});
  };
  // Colours are ones SVG names exactly: libwmf writes the nearest colour name.
  make("wmf_shapes", false, [](TWmf& w) {
    w.Pen(U_PS_SOLID, 3, Rgb(0, 0, 128));
    w.Brush(U_BS_SOLID, Rgb(255, 0, 0));
    w.Add(U_WMRRECTANGLE_set(Rect(20, 20, 180, 120)));
    w.Brush(U_BS_SOLID, Rgb(0, 128, 0));
    w.Add(U_WMRELLIPSE_set(Rect(200, 30, 380, 140)));
    w.Add(U_WMRROUNDRECT_set(40, 40, Rect(30, 160, 190, 280)));
    w.Brush(U_BS_SOLID, Rgb(255, 165, 0));
    // The chord cuts the ellipse of the given box along the line from (370, 225) to (290, 160).
    w.Add(U_WMRCHORD_set(point16_set(370, 225), point16_set(290, 160), Rect(210, 160, 370, 290)));
  });
  make("wmf_polygons", false, [](TWmf& w) {
    w.Brush(U_BS_SOLID, Rgb(0, 0, 255));
    const U_POINT16 star[] = {point16_set(200, 20), point16_set(260, 280), point16_set(30, 110), point16_set(370, 110),
                              point16_set(140, 280)};
    // The star's points are listed in drawing order, so its outline crosses itself. Winding mode
    // fills the central pentagon too.
    w.Add(U_WMRSETPOLYFILLMODE_set(U_WINDING));
    w.Add(U_WMRPOLYGON_set(5, star));
    w.Pen(U_PS_SOLID, 5, Rgb(255, 0, 0));
    w.Add(U_WMRMOVETO_set(point16_set(10, 290)));
    w.Add(U_WMRLINETO_set(point16_set(390, 290)));
  });
  make("wmf_mapping", false, [](TWmf& w) {
    w.Brush(U_BS_SOLID, Rgb(0, 128, 128));
    w.Add(U_WMRRECTANGLE_set(Rect(20, 20, 120, 120)));
    // A window origin of (-200, -100) shifts later drawing by +200 and +100, so the ellipse's box
    // 0..150 lands at 200..350 by 100..250.
    w.Add(U_WMRSETWINDOWORG_set(point16_set(-200, -100)));
    w.Brush(U_BS_SOLID, Rgb(128, 0, 128));
    w.Add(U_WMRELLIPSE_set(Rect(0, 0, 150, 150)));
  });
  make("wmf_text", true, [](TWmf& w) {
    // A negative height of -40 is used, with weight 400, for the face named here.
    U_FONT* font = U_FONT_set(-40, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, const_cast<char*>("Liberation Sans"));
    uint32_t ih;
    w.Add(wcreatefontindirect_set(&ih, w.Handles(), font));
    w.Add(wselectobject_set(ih, w.Handles()));
    std::free(font);
    w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    w.Add(U_WMRSETTEXTCOLOR_set(Rgb(0, 0, 128)));
    w.Add(U_WMRTEXTOUT_set(point16_set(30, 100), const_cast<char*>("Metafile")));
  });
  make("wmf_bitmap", false, [](TWmf& w) {
    // A 16 x 12 gradient, stretched over most of the picture.
    const int bw = 16, bh = 12, row = (bw * 3 + 3) & ~3;
    std::vector<char> px(static_cast<size_t>(row * bh));
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        // y counts from the top, so the bytes for y go to storage row bh - 1 - y. Blue follows the
        // row, red follows the column and green stays at 128.
        char* p = px.data() + (bh - 1 - y) * row + 3 * x;
        p[0] = static_cast<char>(255 * y / (bh - 1));
        p[1] = static_cast<char>(128);
        p[2] = static_cast<char>(255 * x / (bw - 1));
      }
    PU_BITMAPINFO bmi = bitmapinfo_set(bitmapinfoheader_set(bw, bh, 1, 24, U_BI_RGB, static_cast<uint32_t>(px.size()), 0, 0, 0, 0), nullptr);
    // The 16 x 12 bitmap is stretched to 320 x 240 at (40, 30), which is 20 units per source
    // pixel.
    w.Add(U_WMRSTRETCHDIB_set(point16_set(40, 30), point16_set(320, 240), point16_set(0, 0), point16_set(bw, bh),
                              U_DIB_RGB_COLORS, U_SRCCOPY, bmi, static_cast<uint32_t>(px.size()), px.data()));
    std::free(bmi);
  }, false);  // libwmf's SVG image uses an undeclared xlink prefix: rsvg shows nothing
  return out;
}
