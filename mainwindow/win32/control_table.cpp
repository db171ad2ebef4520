/*
 * Holds the main window's controls as one constant table and hands it out read-only, so callers
 * can walk it in order to create, place and size each control.
 */
#include "mainwindow/win32/control_table.h"

namespace mainwindow::win32 {

namespace {

using enum ControlKind;

// Each row gives id, kind, caption, tooltip, then left, top, width and height in twips. Row order
// is both creation order and Tab order, so moving a row changes both.
constexpr ControlSpec kControls[] = {
    {kImage1, Image, L"", nullptr, 360, 360, 480, 480},
    {kLabel1_0, Label, L"句柄", nullptr, 960, 255, 855, 255},
    {kLabel1_1, Label, L"窗口名", nullptr, 960, 495, 855, 255},
    {kLabel1_2, Label, L"类名", nullptr, 960, 735, 855, 255},
    {kText1, TextBox, L"", nullptr, 1680, 240, 1695, 270},
    {kCommand1, DefaultButton, L"添加(&A)", nullptr, 1680, 1200, 1215, 495},
    {kText2, TextBox, L"", nullptr, 1680, 480, 1695, 270},
    {kText3, TextBox, L"", nullptr, 1680, 720, 1695, 270},
    {kCommand2, Button, L"*", L"通配窗口名", 3400, 480, 255, 255},
    {kCommand3, Button, L"*", L"通配窗口类名", 3400, 720, 255, 255},
    {kCommand4, Button, L"↓", L"隐藏窗口", 2880, 1200, 255, 495},
};

}  // namespace

// The span points into the static array, so it stays valid for the whole run.
std::span<const ControlSpec> Controls() { return kControls; }

}  // namespace mainwindow::win32
