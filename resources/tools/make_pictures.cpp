// Turns the character-art sources in resources/pictures/ into the files both
// builds use: the ARGB arrays behind resources/pictures.h, 16-colour icons and
// a two-colour cursor for the Windows resource script.
//
//   make_pictures <folder of *.txt sources> <output folder>
//
// Plain C++17 with no dependencies, so the CTest check can rebuild it anywhere
// and compare its output byte for byte with the committed files.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

struct PaletteEntry {
  char code;
  std::uint32_t rgb;
};

// The 16 colours of the classic VGA palette, in their usual order, so the
// icons' colour tables match what every Windows version expects.
constexpr PaletteEntry kPalette[16] = {
    {'k', 0x000000}, {'r', 0x800000}, {'g', 0x008000}, {'y', 0x808000},
    {'b', 0x000080}, {'m', 0x800080}, {'c', 0x008080}, {'s', 0xC0C0C0},
    {'d', 0x808080}, {'R', 0xFF0000}, {'G', 0x00FF00}, {'Y', 0xFFFF00},
    {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}, {'w', 0xFFFFFF},
};
constexpr char kTransparent = '.';
constexpr char kInvert = '~';  // cursors only: AND 1, XOR 1

struct Art {
  std::string name;
  std::vector<std::string> rows;
  int hotX = 0;
  int hotY = 0;
};

int paletteIndex(char code) {
  for (int i = 0; i < 16; ++i)
    if (kPalette[i].code == code) return i;
  return -1;
}

Art readArt(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name + ".txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Art art;
  art.name = name;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("hotspot ", 0) == 0) {
      std::istringstream fields(line.substr(8));
      fields >> art.hotX >> art.hotY;
      continue;
    }
    if (static_cast<int>(line.size()) != kSize)
      throw std::runtime_error(path + ": a row is not 32 characters: " + line);
    for (char c : line)
      if (c != kTransparent && c != kInvert && paletteIndex(c) < 0)
        throw std::runtime_error(path + ": unknown colour '" + std::string(1, c) + "'");
    art.rows.push_back(line);
  }
  if (static_cast<int>(art.rows.size()) != kSize)
    throw std::runtime_error(path + ": expected 32 rows");
  return art;
}

std::uint32_t argbOf(char code) {
  if (code == kTransparent) return 0;
  // No toolkit but Windows can invert under a pointer; elsewhere the pixel is
  // drawn black, like the target around it.
  if (code == kInvert) return 0xFF000000u;
  return 0xFF000000u | kPalette[paletteIndex(code)].rgb;
}

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A DIB as icon and cursor files hold it: height doubled (XOR image over the
// AND mask), rows bottom-up, each row padded to 4 bytes.
void putDibHeader(Bytes& out, int bitCount, std::uint32_t imageBytes) {
  put32(out, 40);
  put32(out, kSize);
  put32(out, kSize * 2);
  put16(out, 1);
  put16(out, bitCount);
  put32(out, 0);
  put32(out, imageBytes);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
}

Bytes andMask(const Art& art) {
  Bytes mask;
  for (int y = kSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < kSize / 8; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const char c = art.rows[y][byte * 8 + bit];
        if (c == kTransparent || c == kInvert) bits |= 0x80 >> bit;
      }
      mask.push_back(bits);
    }
  }
  return mask;
}

Bytes iconImage(const Art& art) {
  Bytes xorImage;
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; x += 2) {
      const auto nibble = [&](char c) {
        if (c == kInvert) throw std::runtime_error(art.name + ": only a cursor can invert");
        return c == kTransparent ? 0 : paletteIndex(c);
      };
      xorImage.push_back(static_cast<std::uint8_t>(nibble(art.rows[y][x]) << 4 | nibble(art.rows[y][x + 1])));
    }
  }
  const Bytes mask = andMask(art);
  Bytes out;
  putDibHeader(out, 4, static_cast<std::uint32_t>(xorImage.size() + mask.size()));
  for (const PaletteEntry& entry : kPalette) put32(out, entry.rgb);  // RGBQUAD is B, G, R, 0
  out.insert(out.end(), xorImage.begin(), xorImage.end());
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

Bytes cursorImage(const Art& art) {
  Bytes xorImage;
  for (int y = kSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < kSize / 8; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const char c = art.rows[y][byte * 8 + bit];
        if (c == 'w' || c == kInvert) bits |= 0x80 >> bit;
        else if (c != 'k' && c != kTransparent)
          throw std::runtime_error(art.name + ": a cursor has only k, w, . and ~");
      }
      xorImage.push_back(bits);
    }
  }
  const Bytes mask = andMask(art);
  Bytes out;
  putDibHeader(out, 1, static_cast<std::uint32_t>(xorImage.size() + mask.size()));
  put32(out, 0x000000);
  put32(out, 0xFFFFFF);
  out.insert(out.end(), xorImage.begin(), xorImage.end());
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

// One-image icon (type 1) or cursor (type 2) file. A cursor keeps its hot
// spot where an icon keeps planes and bit count.
Bytes iconFile(const Bytes& image, int type, int colours, int field1, int field2) {
  Bytes out;
  put16(out, 0);
  put16(out, type);
  put16(out, 1);
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(static_cast<std::uint8_t>(colours));
  out.push_back(0);
  put16(out, field1);
  put16(out, field2);
  put32(out, static_cast<std::uint32_t>(image.size()));
  put32(out, 6 + 16);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void writeFile(const std::string& path, const Bytes& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string pixelArray(const Art& art, const std::string& variable) {
  std::string text = "const std::uint32_t " + variable + "[32 * 32] = {\n";
  char hex[16];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      std::snprintf(hex, sizeof hex, "0x%08X,", static_cast<unsigned>(argbOf(art.rows[y][x])));
      text += (x % 8 == 0 ? "    " : " ");
      text += hex;
      if (x % 8 == 7) text += "\n";
    }
  }
  return text + "};\n";
}

std::string picturesSource(const Art& idle, const Art& dragging, const Art& crosshair) {
  std::string text =
      "// Generated by resources/tools/make_pictures from resources/pictures/*.txt.\n"
      "// Do not edit: change the sources and regenerate (resources/README.md).\n"
      "#include \"resources/pictures.h\"\n\n"
      "namespace resources {\n"
      "namespace {\n\n";
  text += pixelArray(idle, "kIdlePixels") + "\n";
  text += pixelArray(dragging, "kDraggingPixels") + "\n";
  text += pixelArray(crosshair, "kCrosshairPixels") + "\n";
  text += "const Image kIdle{32, 32, kIdlePixels};\n";
  text += "const Image kDragging{32, 32, kDraggingPixels};\n";
  text += "const Cursor kCrosshair{{32, 32, kCrosshairPixels}, " + std::to_string(crosshair.hotX) +
          ", " + std::to_string(crosshair.hotY) + "};\n\n";
  text +=
      "}  // namespace\n\n"
      "const Image& IdlePicture() { return kIdle; }\n"
      "const Image& DraggingPicture() { return kDragging; }\n"
      "const Cursor& CrosshairCursor() { return kCrosshair; }\n"
      "const Image& ApplicationIcon() { return kIdle; }\n\n"
      "}  // namespace resources\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pictures <sources folder> <output folder>\n");
    return 2;
  }
  try {
    const std::string sources = argv[1];
    const std::string output = argv[2];
    const Art idle = readArt(sources, "idle");
    const Art dragging = readArt(sources, "dragging");
    const Art crosshair = readArt(sources, "crosshair");
    writeFile(output + "/pictures.cpp", picturesSource(idle, dragging, crosshair));
    writeFile(output + "/idle.ico", iconFile(iconImage(idle), 1, 16, 1, 4));
    writeFile(output + "/dragging.ico", iconFile(iconImage(dragging), 1, 16, 1, 4));
    writeFile(output + "/app.ico", iconFile(iconImage(idle), 1, 16, 1, 4));
    writeFile(output + "/crosshair.cur",
              iconFile(cursorImage(crosshair), 2, 2, crosshair.hotX, crosshair.hotY));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
