#pragma once
// FLTK 1.3 draws each string with one font and falls back per glyph nowhere,
// so the captions need a font that holds every character they use.

namespace mainwindow::fltk {

// Points FLTK's default face (labels, inputs, tooltips, message boxes) at a
// font that covers the Chinese captions, chosen through fontconfig. Keeps
// FLTK's own choice when no installed font covers them.
void UseCjkFont();

}  // namespace mainwindow::fltk
