/*
 * Produces EMF fixtures with libUEMF. Each fixture body drives a TEmf, which appends records
 * through the library's tracker and handle table into a file under dir. Finish then writes the end
 * record, completes the file and reads its bytes back. EmfPeerFixtures runs one body per record
 * family and tags each result as enhanced, as text or not, and as compared with the peer or not.
 * EmfChart uses the same class to build one large chart. A body always runs between the TEmf
 * constructor and Finish, and objects must be created in the handle table before selectobject_set
 * can select them.
 */
#include <uemf.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "tests/codec_metafile/peer_fixtures.h"

namespace {

// A path that cannot be opened yields an empty vector, because the stream iterators reach their
// end at once.
TBytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Liberation Sans advances in thousandths of an em, near enough for the characters the
// fixtures write (libUEMF wants an advance per character).
int Advance(char c) {
  // Characters not listed fall back to 556. For example, 'W' is 833, so Text gives it 40 * 833 /
  // 1000 = 33 pixels at a 40-pixel font.
  if (c == ' ') return 278;
  if (c == 'i' || c == 'l' || c == 'j') return 222;
  if (c == 't' || c == 'f') return 278;
  if (c == 'r') return 333;
  if (c >= '0' && c <= '9') return 556;
  if (c == 'W' || c == 'm' || c == 'M') return 833;
  if (c == 'w') return 722;
  if (c >= 'A' && c <= 'Z') return 667;
  return 556;
}

U_RECTL Rect(int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }
U_COLORREF Rgb(int r, int g, int b) { return colorref3_set(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)); }

// One EMF under construction: a width x height pixel picture (400 x 300 unless said) on a
// 96 DPI reference device, so logical units (MM_TEXT) are pixels.
class TEmf {
 public:
  explicit TEmf(const std::string& path, int width = 400, int height = 300) : path_(path) {
    // The tracker starts with 1 << 16 bytes, and the handle table has 128 slots.
    emf_start(path.c_str(), 1 << 16, 1 << 16, &et_);
    htable_create(128, 128, &eht_);
    // 960 pixels over 254 mm makes 96 pixels per 25.4 mm, which is 96 DPI.
    const U_SIZEL dev = sizel_set(960, 960), mm = sizel_set(254, 254);
    // Bounds are inclusive, hence width - 1. The frame is in hundredths of a millimetre: 400
    // pixels gives 400 * 2540 / 96 = 10583.
    Add(U_EMRHEADER_set(Rect(0, 0, width - 1, height - 1), Rect(0, 0, width * 2540 / 96, height * 2540 / 96), nullptr, 0,
                        nullptr, dev, mm, 0));
  }
  ~TEmf() {
    // Only the handle table is released here; Finish releases the tracker.
    if (eht_ != nullptr) htable_free(&eht_);
  }
  // Each record is appended with U_REC_FREE, so the buffer returned by a *_set call is passed
  // straight in and is not used again here.
  void Add(char* rec) { emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), et_, U_REC_FREE); }
  EMFHANDLES* Handles() { return eht_; }
  void Brush(int style, U_COLORREF c, int hatch = 0) {
    uint32_t ih;
    // The handle table assigns ih, and the new brush is selected at once. Earlier brushes are left
    // in their slots.
    Add(createbrushindirect_set(&ih, eht_, logbrush_set(static_cast<uint32_t>(style), c, hatch)));
    Add(selectobject_set(ih, eht_));
  }
  void Pen(uint32_t style, int width, U_COLORREF c) {
    uint32_t ih;
    // Geometric styles go through an extended pen, which carries end caps and joins together with
    // a real width. Cosmetic styles use the plain pen record, with the width in the point's x.
    if (style & U_PS_GEOMETRIC) {
      PU_EXTLOGPEN elp = extlogpen_set(style, static_cast<uint32_t>(width), U_BS_SOLID, c, 0, 0, nullptr);
      Add(extcreatepen_set(&ih, eht_, nullptr, 0, nullptr, elp));
      std::free(elp);
    } else {
      Add(createpen_set(&ih, eht_, logpen_set(style, point32_set(width, 0), c)));
    }
    Add(selectobject_set(ih, eht_));
  }
  void Font(int height, int escapement, const char* face) {
    // height_ keeps the absolute height for the advances in Text. The LOGFONT itself keeps the
    // caller's sign, and a negative height there selects the font by character height.
    height_ = height < 0 ? -height : height;
    size_t n = 0;
    uint16_t* wface = U_Utf8ToUtf16le(face, 0, &n);
    // Escapement and orientation both take the given angle in tenths of a degree, so 900 turns the
    // text 90 degrees.
    U_LOGFONT lf = logfont_set(height, 0, escapement, escapement, U_FW_NORMAL, 0, 0, 0, U_ANSI_CHARSET, 0, 0, 0, 0, wface);
    std::free(wface);
    uint32_t ih;
    Add(extcreatefontindirectw_set(&ih, eht_, reinterpret_cast<const char*>(&lf), nullptr));
    Add(selectobject_set(ih, eht_));
  }
  void Text(int x, int y, const char* utf8) {
    size_t n = 0;
    uint16_t* w = U_Utf8ToUtf16le(utf8, 0, &n);
    std::vector<uint32_t> dx;
    // One advance is computed per input byte; for example, height 48 and 'Z' give 48 * 667 / 1000
    // = 32. The array is then resized to the UTF-16 count n, which pads it with zeros or cuts it
    // short so that it matches the string.
    for (const char* c = utf8; *c != 0; ++c) dx.push_back(static_cast<uint32_t>(height_ * Advance(*c) / 1000));
    dx.resize(n, 0);
    char* t = emrtext_set(point32_set(x, y), static_cast<U_NUM_STR>(n), 2, w, U_ETO_NONE, U_RCL_DEF, dx.data());
    Add(U_EMREXTTEXTOUTW_set(U_RCL_DEF, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
    std::free(t);
    std::free(w);
  }
  // This must be the last call on the object: it writes the end record, completes and frees the
  // tracker, and reads the finished file back from disk.
  TBytes Finish() {
    Add(U_EMREOF_set(0, nullptr, et_));
    emf_finish(et_, eht_);
    emf_free(&et_);
    return ReadFile(path_);
  }

 private:
  std::string path_;
  int height_ = 16;
  EMFTRACK* et_ = nullptr;
  EMFHANDLES* eht_ = nullptr;
};

// A 24-bit DIB of w x h pixels whose colour varies smoothly (rows bottom-up).
void Gradient(int w, int h, std::vector<char>& px, PU_BITMAPINFO& bmi) {
  // Rows are padded to four bytes, the same way as in Dib24.
  const int row = (w * 3 + 3) & ~3;
  px.assign(static_cast<size_t>(row * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // y counts from the top, so the bytes for y go to storage row h - 1 - y.
      char* p = px.data() + (h - 1 - y) * row + 3 * x;
      // Blue runs from 0 on the top row to 255 on the bottom row, red from 0 at the left to 255 at
      // the right, and green stays at 128. Both w and h must be at least 2, because the code
      // divides by w - 1 and h - 1.
      p[0] = static_cast<char>(255 * y / (h - 1));
      p[1] = static_cast<char>(128);
      p[2] = static_cast<char>(255 * x / (w - 1));
    }
  // bitmapinfo_set allocates bmi, and each caller releases it with std::free once the record is
  // added.
  bmi = bitmapinfo_set(bitmapinfoheader_set(w, h, 1, 24, U_BI_RGB, static_cast<uint32_t>(px.size()), 0, 0, 0, 0), nullptr);
}

}  // namespace

std::vector<TPeerFixture> EmfPeerFixtures(const std::string& dir) {
  std::vector<TPeerFixture> out;
  auto make = [&](const char* name, bool text, const std::function<void(TEmf&)>& body, bool faithful = true) {
    // Each fixture's file is dir/name.emf.
    TEmf e(dir + "/" + name + ".emf");
    body(e);
    out.push_back({name, e.Finish(), true, text, faithful});
  };
  make("shapes", false, [](TEmf& e) {
    e.Pen(U_PS_SOLID, 3, Rgb(0, 0, 160));
    e.Brush(U_BS_SOLID, Rgb(230, 40, 40));
    e.Add(U_EMRRECTANGLE_set(Rect(20, 20, 180, 120)));
    e.Brush(U_BS_SOLID, Rgb(40, 180, 60));
    e.Add(U_EMRELLIPSE_set(Rect(200, 30, 380, 140)));
    e.Add(U_EMRROUNDRECT_set(Rect(30, 160, 190, 280), sizel_set(40, 40)));
    e.Brush(U_BS_SOLID, Rgb(250, 200, 0));
    e.Add(U_EMRPIE_set(Rect(210, 160, 370, 290), point32_set(370, 225), point32_set(290, 160)));
  });
  make("world_transform", false, [](TEmf& e) {
    e.Brush(U_BS_SOLID, Rgb(220, 0, 0));
    e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    // A rotation of 0.6 rad about (200, 150) draws the ellipse centred there.
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(c, s, -s, c, 200, 150)));
    e.Add(U_EMRELLIPSE_set(Rect(-120, -50, 120, 50)));
    // Left-multiplying applies the half scale before the rotation. The 120-unit square therefore
    // becomes a 60-pixel square turned about the same centre.
    e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(0.5f, 0, 0, 0.5f, 0, 0), U_MWT_LEFTMULTIPLY));
    e.Brush(U_BS_SOLID, Rgb(0, 0, 200));
    e.Add(U_EMRRECTANGLE_set(Rect(-60, -60, 60, 60)));
  });
  make("mapping", false, [](TEmf& e) {
    e.Brush(U_BS_SOLID, Rgb(0, 120, 220));
    e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    // A 1000 x 1000 window onto a 400 x 300 viewport scales x by 0.4 and y by 0.3. The first
    // rectangle, 50..450, lands at 20..180 by 15..135.
    e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1000, 1000)));
    e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(400, 300)));
    e.Add(U_EMRRECTANGLE_set(Rect(50, 50, 450, 450)));
    // With the window origin at -500, x maps to (x + 500) * 0.4, so the ellipse covers 220..380 by
    // 150..285.
    e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-500, 0)));
    e.Brush(U_BS_SOLID, Rgb(200, 0, 120));
    e.Add(U_EMRELLIPSE_set(Rect(50, 500, 450, 950)));
    // The viewport origin moves the device y by -150, so the rectangle lands at 240..320 by 180 -
    // 150 = 30 to 270 - 150 = 120.
    e.Add(U_EMRSETVIEWPORTORGEX_set(point32_set(0, -150)));
    e.Add(U_EMRRECTANGLE_set(Rect(100, 600, 300, 900)));
  });
  make("paths", false, [](TEmf& e) {
    e.Pen(U_PS_SOLID, 4, Rgb(0, 0, 0));
    e.Brush(U_BS_SOLID, Rgb(255, 160, 0));
    e.Add(U_EMRBEGINPATH_set());
    e.Add(U_EMRMOVETOEX_set(point32_set(40, 250)));
    const U_POINTL bez[] = {point32_set(80, 20), point32_set(160, 20), point32_set(200, 250)};
    e.Add(U_EMRPOLYBEZIERTO_set(U_RCL_DEF, 3, bez));
    e.Add(U_EMRLINETO_set(point32_set(360, 250)));
    e.Add(U_EMRLINETO_set(point32_set(300, 60)));
    // The figure is closed inside the path so that the stroke joins back to (40, 250) before
    // StrokeAndFillPath paints it.
    e.Add(U_EMRCLOSEFIGURE_set());
    e.Add(U_EMRENDPATH_set());
    e.Add(U_EMRSTROKEANDFILLPATH_set(U_RCL_DEF));
  });
  make("clipping", false, [](TEmf& e) {
    e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    // Inside the saved state, the clip is the inner rectangle minus a central hole. RestoreDC(-1)
    // drops that clip again, so the ellipse is drawn without it.
    e.Add(U_EMRSAVEDC_set());
    e.Add(U_EMRINTERSECTCLIPRECT_set(Rect(50, 50, 350, 250)));
    e.Add(U_EMREXCLUDECLIPRECT_set(Rect(150, 100, 250, 200)));
    e.Brush(U_BS_SOLID, Rgb(30, 160, 30));
    e.Add(U_EMRRECTANGLE_set(Rect(0, 0, 400, 300)));
    e.Add(U_EMRRESTOREDC_set(-1));
    e.Brush(U_BS_SOLID, Rgb(160, 30, 160));
    e.Add(U_EMRELLIPSE_set(Rect(300, 200, 390, 290)));
  }, false);
  make("bitmap", false, [](TEmf& e) {
    std::vector<char> px;
    PU_BITMAPINFO bmi = nullptr;
    Gradient(16, 12, px, bmi);
    // The 16 x 12 bitmap is stretched to 320 x 240 at (40, 30), which is 20 pixels per source
    // pixel.
    e.Add(U_EMRSTRETCHDIBITS_set(U_RCL_DEF, point32_set(40, 30), point32_set(320, 240), point32_set(0, 0),
                                 point32_set(16, 12), U_DIB_RGB_COLORS, U_SRCCOPY, bmi, static_cast<uint32_t>(px.size()), px.data()));
    std::free(bmi);
  });
  make("pens", false, [](TEmf& e) {
    const uint32_t styles[] = {U_PS_GEOMETRIC | U_PS_ENDCAP_FLAT | U_PS_JOIN_MITER,
                               U_PS_GEOMETRIC | U_PS_ENDCAP_ROUND | U_PS_JOIN_ROUND,
                               U_PS_GEOMETRIC | U_PS_ENDCAP_SQUARE | U_PS_JOIN_BEVEL};
    for (int i = 0; i < 3; ++i) {
      // The 16-pixel pens differ in end cap and join. The colour moves with i; for example, i = 2
      // gives (80, 60, 80).
      e.Pen(styles[i], 16, Rgb(40 * i, 60, 200 - 60 * i));
      const U_POINTL pts[] = {point32_set(40 + 120 * i, 260), point32_set(90 + 120 * i, 60), point32_set(130 + 120 * i, 260)};
      e.Add(U_EMRPOLYLINE_set(U_RCL_DEF, 3, pts));
    }
    // A one-pixel cosmetic line along the bottom gives a thin reference under the wide strokes.
    e.Pen(U_PS_SOLID, 1, Rgb(0, 0, 0));
    e.Add(U_EMRMOVETOEX_set(point32_set(10, 285)));
    e.Add(U_EMRLINETO_set(point32_set(390, 285)));
  });
  make("hatches", false, [](TEmf& e) {
    // A transparent background leaves only the hatch lines painted, over an untouched background.
    e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    for (int i = 0; i < 6; ++i) {
      e.Brush(U_BS_HATCHED, Rgb(0, 0, 0), i);
      // The six hatch indices fill a 3 x 2 grid. For example, i = 4 is column 1, row 1: the
      // rectangle (140, 155) to (260, 285).
      e.Add(U_EMRRECTANGLE_set(Rect(10 + 130 * (i % 3), 10 + 145 * (i / 3), 130 + 130 * (i % 3), 140 + 145 * (i / 3))));
    }
  }, false);
  make("polypolygon", false, [](TEmf& e) {
    e.Brush(U_BS_SOLID, Rgb(20, 90, 200));
    // In alternating mode the inner square, (100, 80) to (300, 220), is left unfilled. The two red
    // lines drawn afterwards cross that hole.
    e.Add(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
    const U_POINT16 pts[] = {point16_set(20, 20),  point16_set(380, 20),  point16_set(380, 280), point16_set(20, 280),
                             point16_set(100, 80), point16_set(300, 80),  point16_set(300, 220), point16_set(100, 220)};
    const uint32_t counts[] = {4, 4};
    e.Add(U_EMRPOLYPOLYGON16_set(U_RCL_DEF, 2, counts, 8, pts));
    e.Pen(U_PS_SOLID, 3, Rgb(220, 0, 0));
    const U_POINT16 lines[] = {point16_set(140, 120), point16_set(260, 120), point16_set(140, 180), point16_set(260, 180)};
    const uint32_t lineCounts[] = {2, 2};
    e.Add(U_EMRPOLYPOLYLINE16_set(U_RCL_DEF, 2, lineCounts, 4, lines));
  }, false);
  make("arcs", false, [](TEmf& e) {
    e.Pen(U_PS_SOLID, 4, Rgb(0, 0, 0));
    e.Brush(U_BS_SOLID, Rgb(120, 200, 255));
    e.Add(U_EMRARC_set(Rect(20, 20, 180, 140), point32_set(180, 80), point32_set(20, 80)));
    e.Add(U_EMRCHORD_set(Rect(220, 20, 380, 140), point32_set(380, 20), point32_set(220, 140)));
    // This setting affects only the pie and angle arc that follow, not the arc and chord already
    // written.
    e.Add(U_EMRSETARCDIRECTION_set(2));  // clockwise
    e.Add(U_EMRPIE_set(Rect(20, 160, 180, 290), point32_set(180, 225), point32_set(100, 160)));
    e.Add(U_EMRMOVETOEX_set(point32_set(230, 290)));
    e.Add(U_EMRANGLEARC_set(point32_set(300, 225), 60, 0, 270));
  });
  make("dashes", false, [](TEmf& e) {
    for (int i = 0; i < 5; ++i) {
      // Line i uses pen style i and sits at y = 30 + 50i.
      e.Pen(static_cast<uint32_t>(i), 1, Rgb(0, 0, 0));
      e.Add(U_EMRMOVETOEX_set(point32_set(20, 30 + 50 * i)));
      e.Add(U_EMRLINETO_set(point32_set(380, 30 + 50 * i)));
    }
    // An 8-pixel geometric dashed pen with flat caps is set beside the cosmetic ones.
    e.Pen(U_PS_GEOMETRIC | U_PS_DASH | U_PS_ENDCAP_FLAT, 8, Rgb(200, 0, 0));
    e.Add(U_EMRMOVETOEX_set(point32_set(20, 280)));
    e.Add(U_EMRLINETO_set(point32_set(380, 280)));
  });
  make("pattern_brush", false, [](TEmf& e) {
    std::vector<char> px;
    PU_BITMAPINFO bmi = nullptr;
    // An 8 x 8 gradient tile is used as the brush. bmi can be freed once the create record has
    // been added.
    Gradient(8, 8, px, bmi);
    uint32_t ih;
    e.Add(createdibpatternbrushpt_set(&ih, e.Handles(), U_DIB_RGB_COLORS, bmi, static_cast<uint32_t>(px.size()), px.data()));
    e.Add(selectobject_set(ih, e.Handles()));
    std::free(bmi);
    e.Add(U_EMRELLIPSE_set(Rect(40, 30, 360, 270)));
  }, false);
  make("blit_rops", false, [](TEmf& e) {
    e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    e.Brush(U_BS_SOLID, Rgb(0, 160, 0));
    // The full green fill gives each raster operation a known destination to combine the gradient
    // with.
    e.Add(U_EMRRECTANGLE_set(Rect(0, 0, 400, 300)));
    std::vector<char> px;
    PU_BITMAPINFO bmi = nullptr;
    Gradient(16, 16, px, bmi);
    const uint32_t rops[] = {U_SRCCOPY, U_SRCPAINT, U_SRCAND, U_SRCINVERT, U_NOTSRCCOPY, U_DSTINVERT};
    // The operations fill a 3 x 2 grid of 110 x 120 cells with their corners 125 pixels apart
    // horizontally and 140 vertically.
    for (int i = 0; i < 6; ++i)
      e.Add(U_EMRSTRETCHBLT_set(U_RCL_DEF, point32_set(20 + 125 * (i % 3), 20 + 140 * (i / 3)), point32_set(110, 120),
                                point32_set(0, 0), point32_set(16, 16), xform_set(1, 0, 0, 1, 0, 0), Rgb(255, 255, 255),
                                U_DIB_RGB_COLORS, rops[i], bmi, static_cast<uint32_t>(px.size()), px.data()));
    std::free(bmi);
  }, false);
  make("world_text", true, [](TEmf& e) {
    e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    e.Add(U_EMRSETTEXTCOLOR_set(Rgb(160, 0, 0)));
    e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
    e.Font(-40, 0, "Liberation Sans");
    const float c = std::cos(-0.5f), s = std::sin(-0.5f);
    e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(c, s, -s, c, 60, 260)));
    e.Text(0, 0, "World text");
    e.Pen(U_PS_SOLID, 2, Rgb(0, 0, 0));
    e.Add(U_EMRMOVETOEX_set(point32_set(0, 10)));
    e.Add(U_EMRLINETO_set(point32_set(260, 10)));
  });
  make("text", true, [](TEmf& e) {
    e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    e.Add(U_EMRSETTEXTCOLOR_set(Rgb(0, 0, 140)));
    e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
    e.Font(-48, 0, "Liberation Sans");
    e.Text(20, 80, "Zentrix 24");
    // The second font is turned by 900 tenths of a degree and starts near the bottom-right corner.
    e.Font(-36, 900, "Liberation Serif");
    e.Text(360, 280, "Turned");
  });
  return out;
}

TBytes EmfChart(const std::string& dir, int records) {
  // 2800 x 2100 pixels: bars, grid lines and labels, a new brush for every bar.
  TEmf e(dir + "/chart.emf", 2800, 2100);
  e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
  e.Font(-70, 0, "Liberation Sans");
  uint32_t brush = 0;
  int n = 0;
  for (int i = 0; n < records; ++i) {
    // x steps 49 pixels across a 2520-pixel span, and h ranges from 140 to 140 + 1679 = 1819. Each
    // bar is 42 pixels wide and stands on y = 2030.
    const int x = 140 + (i * 49) % 2520, h = 140 + (i * 259) % 1680;
    // The previous brush is deleted before its replacement is created, so the 128-slot handle
    // table does not fill up. A value of 0 means no brush has been created yet.
    if (brush != 0) e.Add(deleteobject_set(&brush, e.Handles()));
    e.Add(createbrushindirect_set(&brush, e.Handles(), logbrush_set(U_BS_SOLID, Rgb((i * 53) % 256, (i * 97) % 256, (i * 151) % 256), 0)));
    e.Add(selectobject_set(brush, e.Handles()));
    e.Add(U_EMRRECTANGLE_set(Rect(x, 2030 - h, x + 42, 2030)));
    // Grid lines cycle through 25 levels, 77 pixels apart, upward from y = 2030.
    e.Add(U_EMRMOVETOEX_set(point32_set(70, 2030 - (i % 25) * 77)));
    e.Add(U_EMRLINETO_set(point32_set(2730, 2030 - (i % 25) * 77)));
    n += 6;
    if (i % 8 == 0) {
      e.Text(x, 2090, "12");
      ++n;
    }
  }
  return e.Finish();
}
