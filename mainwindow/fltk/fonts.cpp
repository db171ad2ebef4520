#include "mainwindow/fltk/fonts.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <string>

namespace mainwindow::fltk {
namespace {

// 句 柄 窗 类 添 加 隐 藏 and the hide button's arrow.
constexpr FcChar32 kCaptionChars[] = {0x53E5, 0x67C4, 0x7A97, 0x7C7B, 0x6DFB,
                                      0x52A0, 0x9690, 0x85CF, 0x2193};

bool Covers(FcPattern* font) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  for (FcChar32 c : kCaptionChars) {
    if (!FcCharSetHasChar(charset, c)) return false;
  }
  return true;
}

// The family of the best sans-serif match for Simplified Chinese that covers
// every caption character; empty when none does.
std::string ChooseFamily() {
  if (!FcInit()) return {};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  if (pattern == nullptr) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string family;
  for (int i = 0; sorted != nullptr && i < sorted->nfont && family.empty(); ++i) {
    FcChar8* name = nullptr;
    if (Covers(sorted->fonts[i]) &&
        FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch) {
      family = reinterpret_cast<const char*>(name);
    }
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

void UseCjkFont() {
  // Fl::set_font keeps the pointer: the names must outlive every window.
  static const std::string family = ChooseFamily();
  if (family.empty()) return;
  // The Xft build reads a leading ' ' as regular and 'B' as bold.
  static const std::string regular = " " + family;
  static const std::string bold = "B" + family;
  Fl::set_font(FL_HELVETICA, regular.c_str());
  Fl::set_font(FL_HELVETICA_BOLD, bold.c_str());
}

}  // namespace mainwindow::fltk
