// Writes the application icon as PNG files for the hicolor theme, one per
// size, from the same 32x32 picture the Windows icon and the window use:
//
//   make_icons <output folder> <icon name> <size>...
//
// gives <output folder>/hicolor/<size>x<size>/apps/<icon name>.png. Each
// output pixel averages the source pixels it covers (alpha-weighted), so
// whole multiples of 32 stay crisp and other sizes are smooth.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The sums for one output pixel. Colour is weighted by alpha times covered area, so transparent
// source pixels add no colour.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // premultiplied while summing
};

// Each output pixel covers a step-by-step square of source, with step = width/size for both axes.
// Partly covered source pixels count by the fraction covered. For 32 to 48, step is 2/3, and
// output column 1 spans 0.667 to 1.333, so source columns 0 and 1 each count one third.
std::vector<std::uint32_t> Scaled(const resources::Image& source, int size) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size);
  const double step = static_cast<double>(source.width) / size;
  for (int dy = 0; dy < size; ++dy) {
    for (int dx = 0; dx < size; ++dx) {
      const double x0 = dx * step, x1 = x0 + step, y0 = dy * step, y1 = y0 + step;
      Rgba sum;
      // Starts at the floor of y0 and stops at y1 or the picture's edge, so rounding never reads
      // past the last row.
      for (int sy = static_cast<int>(y0); sy < y1 && sy < source.height; ++sy) {
        const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < source.width; ++sx) {
          const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) * h;
          const std::uint32_t p = source.argb[sy * source.width + sx];
          const double a = ((p >> 24) & 0xFF) * w;
          sum.a += a;
          sum.r += ((p >> 16) & 0xFF) * a;
          sum.g += ((p >> 8) & 0xFF) * a;
          sum.b += (p & 0xFF) * a;
        }
      }
      // Alpha is averaged over the whole square, and colour is divided by the summed alpha to undo
      // the weighting.
      const double area = step * step;
      // Adding 0.5 rounds to the nearest value, and the mask keeps one byte.
      const auto channel = [](double v) { return static_cast<std::uint32_t>(v + 0.5) & 0xFF; };
      std::uint32_t pixel = channel(sum.a / area) << 24;
      // A fully transparent square keeps colour 0 instead of dividing by zero.
      if (sum.a > 0)
        pixel |= channel(sum.r / sum.a) << 16 | channel(sum.g / sum.a) << 8 | channel(sum.b / sum.a);
      out[static_cast<std::size_t>(dy) * size + dx] = pixel;
    }
  }
  return out;
}

// PNG stores integers big-endian, most significant byte first.
void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// The CRC covers the type and the data but not the length, which is why start is taken after the
// length is written.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// 8-bit RGBA, no interlace, every row with filter 0.
Bytes Png(const std::vector<std::uint32_t>& argb, int size) {
  Bytes raw;
  for (int y = 0; y < size; ++y) {
    // Each scanline begins with its filter-type byte, 0 meaning none.
    raw.push_back(0);
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * size + x];
      // ARGB words become R, G, B, A bytes.
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
    }
  }
  // compressBound gives the worst case, so one compress2 call fits, and packedSize is then updated
  // to the real length.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("zlib failed");
  packed.resize(packedSize);

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32(header, static_cast<std::uint32_t>(size));
  Put32(header, static_cast<std::uint32_t>(size));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons <output folder> <icon name> <size>...\n");
    return 2;
  }
  try {
    const std::filesystem::path output = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
      // A size that is not a number makes stoi throw, which the catch turns into exit code 1.
      const int size = std::stoi(argv[i]);
      if (size < 1 || size > 1024) throw std::runtime_error(std::string("bad size ") + argv[i]);
      const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path folder = output / "hicolor" / dimensions / "apps";
      std::filesystem::create_directories(folder);
      // Each size is scaled straight from the source, never from an earlier output.
      const Bytes png = Png(Scaled(resources::ApplicationIcon(), size), size);
      std::ofstream file(folder / (name + ".png"), std::ios::binary);
      file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      // A failed open also leaves the stream bad, so it is caught here too.
      if (!file) throw std::runtime_error("cannot write " + (folder / (name + ".png")).string());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
