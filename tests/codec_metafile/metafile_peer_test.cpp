// Our player against independent renderers: metafiles written by libUEMF (one per record
// family) are rendered by us and by emf2svg-conv / wmf2svg through rsvg-convert, and the
// rasters compared with a tolerance that suits anti-aliasing: the mean absolute difference
// and the share of inked pixels. ZX_PEER_OUT=dir keeps the files and both renders (the contact
// sheet uses it).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/codec_metafile/metafile_test_util.h"
#include "tests/codec_metafile/peer_fixtures.h"
#include "tests/common/test_util.h"

namespace {

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// The peer's raster of the file at width x height, or a null image.
QImage PeerRender(const std::string& dir, const TPeerFixture& f, int width, int height) {
  const std::string in = dir + "/" + f.Name + (f.Enhanced ? ".emf" : ".wmf");
  const std::string svg = dir + "/" + f.Name + ".peer.svg", png = dir + "/" + f.Name + ".peer.png";
  const std::string convert = f.Enhanced ? "emf2svg-conv -i " + in + " -o " + svg : "wmf2svg --inline -o " + svg + " " + in;
  const std::string cmd = convert + " >/dev/null 2>&1 && rsvg-convert -b white -w " + std::to_string(width) + " -h " +
                          std::to_string(height) + " -o " + png + " " + svg + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return QImage();
  return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

QImage OurRaster(TIEBitmap& b) {
  QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int y = 0; y < b.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t c = Rgb(b, x, y);
      row[x] = qRgb(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
    }
  }
  return img;
}

struct TDiff {
  double Mad = 0;                     // mean absolute difference per channel, 0..255
  double InkOurs = 0, InkPeer = 0;   // share of pixels clearly not white
};

TDiff Compare(const QImage& a, const QImage& b) {
  TDiff d;
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  double sum = 0;
  int64_t inkA = 0, inkB = 0;
  auto ink = [](QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; };
  for (int y = 0; y < h; ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      sum += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) + std::abs(qBlue(ra[x]) - qBlue(rb[x]));
      inkA += ink(ra[x]);
      inkB += ink(rb[x]);
    }
  }
  const double n = double(w) * h;
  d.Mad = sum / (3 * n);
  d.InkOurs = inkA / n;
  d.InkPeer = inkB / n;
  return d;
}

void CheckAgainstPeers(const std::vector<TPeerFixture>& fixtures, const std::string& dir) {
  const char* keep = std::getenv("ZX_PEER_OUT");
  for (const TPeerFixture& f : fixtures) {
    ASSERT_FALSE(f.Bytes.empty()) << f.Name << ": libUEMF wrote nothing";
    const auto ours = Play(f.Bytes, -1, -1);
    EXPECT_FALSE(ours->Aborting) << f.Name << ": " << ours->Reason;
    ASSERT_EQ(ours->Bitmap.Width(), 399) << f.Name;
    ASSERT_EQ(ours->Bitmap.Height(), 299) << f.Name;
    const QImage mine = OurRaster(ours->Bitmap);
    const QImage peer = PeerRender(dir, f, mine.width(), mine.height());
    if (keep != nullptr) {
      std::ofstream(std::string(keep) + "/" + f.Name + (f.Enhanced ? ".emf" : ".wmf"), std::ios::binary)
          .write(reinterpret_cast<const char*>(f.Bytes.data()), static_cast<std::streamsize>(f.Bytes.size()));
      mine.save(QString::fromStdString(std::string(keep) + "/" + f.Name + ".ours.png"));
      if (!peer.isNull()) peer.save(QString::fromStdString(std::string(keep) + "/" + f.Name + ".peer.png"));
    }
    if (!f.PeerFaithful) continue;  // the peer's own fault: on the contact sheet only
    ASSERT_FALSE(peer.isNull()) << f.Name << ": the peer renderer failed";
    ASSERT_EQ(peer.size(), mine.size()) << f.Name;
    const TDiff d = Compare(mine, peer);
    // Text is laid out by other font engines: only its ink is held to a looser bound.
    const double madBound = f.Text ? 25 : 12, inkBound = f.Text ? 0.05 : 0.03;
    EXPECT_GT(d.InkOurs, 0.005) << f.Name << ": we drew nothing";
    EXPECT_LT(d.Mad, madBound) << f.Name;
    EXPECT_NEAR(d.InkOurs, d.InkPeer, inkBound) << f.Name;
    std::printf("  %-16s mean abs diff %5.2f  ink ours %5.3f peer %5.3f\n", f.Name.c_str(), d.Mad, d.InkOurs, d.InkPeer);
  }
}

}  // namespace

TEST(MetafilePeers, EmfFamiliesRenderAsEmf2svgDoes) {
  if (!HaveTool("emf2svg-conv") || !HaveTool("rsvg-convert")) GTEST_SKIP() << "emf2svg-conv or rsvg-convert missing";
  const std::string dir = MakeTempDir("metafile_peer");
  CheckAgainstPeers(EmfPeerFixtures(dir), dir);
  std::filesystem::remove_all(dir);
}

TEST(MetafilePeers, WmfFamiliesRenderAsLibwmfDoes) {
  if (!HaveTool("wmf2svg") || !HaveTool("rsvg-convert")) GTEST_SKIP() << "wmf2svg or rsvg-convert missing";
  const std::string dir = MakeTempDir("metafile_peer");
  CheckAgainstPeers(WmfPeerFixtures(dir), dir);
  std::filesystem::remove_all(dir);
}
