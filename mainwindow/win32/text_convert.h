#pragma once
// UTF-8 inside the program, UTF-16 in the W functions of the window.
#include <string>

namespace mainwindow::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

}  // namespace mainwindow::win32
