#include "mainwindow/win32/main_window.h"

#include <commctrl.h>

#include "mainwindow/layout.h"
#include "mainwindow/win32/control_ids.h"
#include "mainwindow/win32/dpi.h"
#include "mainwindow/win32/text_convert.h"
#include "resources/resource_ids.h"

namespace mainwindow::win32 {

namespace {

constexpr wchar_t kClassName[] = L"QuillfenMainWindow";
// Image1: a child of our own that draws the picture at the size its twips give
// at any DPI and takes every mouse button itself, with no subclassing.
constexpr wchar_t kPictureClassName[] = L"QuillfenPicture";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// WS_EX_CONTROLPARENT lets the dialog manager walk into the window for Tab.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

struct WindowClassOf {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

WindowClassOf classOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Image:
      return {kPictureClassName, 0, 0};
    case ControlKind::Label:
      return {WC_STATICW, SS_CENTER | SS_NOPREFIX, 0};
    case ControlKind::TextBox:
      return {WC_EDITW, WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::DefaultButton:
      return {WC_BUTTONW, WS_TABSTOP | BS_DEFPUSHBUTTON, 0};
  }
  return {WC_STATICW, 0, 0};
}

HICON loadIcon(HINSTANCE instance, int id, int size) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
}

}  // namespace

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  freePictures();
  if (font_ != nullptr) DeleteObject(font_);
}

bool MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  crosshair_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_CROSSHAIR));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  windowClass.lpfnWndProc = Image1Proc;
  windowClass.hbrBackground = nullptr;
  windowClass.lpszClassName = kPictureClassName;
  RegisterClassExW(&windowClass);
  // The size is set in onCreate, once the window's DPI is known.
  CreateWindowExW(kExStyle, kClassName, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  nullptr, nullptr, instance, this);
  return window_ != nullptr;
}

void MainWindow::Open(int showCommand) {
  form_.Form_Load();
  focus_ = text1_;
  ShowWindow(window_, showCommand);
  SetFocus(text1_);
  SetTimer(window_, kTimer2, kTimer2Milliseconds, nullptr);
  SetTimer(window_, kTimer3, kTimer3Milliseconds, nullptr);
}

bool MainWindow::TranslateDialogKeys(MSG* msg) {
  return window_ != nullptr && IsDialogMessageW(window_, msg);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* self;
  if (message == WM_NCCREATE) {
    // Messages arrive before CreateWindowExW returns: keep the handle now.
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->HandleMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate();
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case WM_CLOSE:
      onClose();
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    case WM_ACTIVATE:
      if (onActivate(wParam)) return 0;
      break;
    case WM_DPICHANGED:
      onDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case DM_GETDEFID:
      // The dialog manager asks which button Enter presses.
      return MAKELRESULT(IdOf(Control::Command1), DC_HASDEFID);
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT MainWindow::onCreate() {
  createControls();
  createTooltips();
  applyDpi(WindowDpi(window_));
  // Centred on the monitor the window opens on, clear of the taskbar.
  RECT outer;
  GetWindowRect(window_, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void MainWindow::createControls() {
  for (const ControlLayout& entry : kControls) {
    const WindowClassOf kind = classOf(entry.kind);
    HWND control = CreateWindowExW(kind.exStyle, kind.name, Widen(entry.caption).c_str(),
                                   WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(entry.control))),
                                   instance_, entry.kind == ControlKind::Image ? this : nullptr);
    switch (entry.control) {
      case Control::Image1: image1_ = control; break;
      case Control::Text1: text1_ = control; break;
      case Control::Text2: text2_ = control; break;
      case Control::Text3: text3_ = control; break;
      default: break;
    }
  }
}

void MainWindow::createTooltips() {
  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              window_, nullptr, instance_, nullptr);
  for (const ControlLayout& entry : kControls) {
    if (entry.tooltip == nullptr) continue;
    // The tooltip control keeps a copy of the text.
    std::wstring text = Widen(entry.tooltip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window_, IdOf(entry.control)));
    tool.lpszText = text.data();
    SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Sizes the window, places the controls and makes the font and pictures for
// this DPI: twips are inches, so the layout keeps its physical size.
void MainWindow::applyDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  font_ = CreateMessageFont(dpi);
  for (const ControlLayout& entry : kControls) {
    HWND control = GetDlgItem(window_, IdOf(entry.control));
    SetWindowPos(control, nullptr, TwipsToPixels(entry.left, dpi), TwipsToPixels(entry.top, dpi),
                 TwipsToPixels(entry.width, dpi), TwipsToPixels(entry.height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (old != nullptr) DeleteObject(old);
  loadPictures();
  ShowPicture(shown_);
  const RECT outer = OuterRect(TwipsToPixels(kClientWidthTwips, dpi),
                               TwipsToPixels(kClientHeightTwips, dpi), kStyle, kExStyle, dpi);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The new icons are in place before the old ones go: the window and Image1
// never point at a destroyed icon.
void MainWindow::loadPictures() {
  const HICON old[] = {idlePicture_, draggingPicture_, bigIcon_, smallIcon_};
  const int size = TwipsToPixels(480, dpi_);
  idlePicture_ = loadIcon(instance_, IDI_IDLE_PICTURE, size);
  draggingPicture_ = loadIcon(instance_, IDI_DRAGGING_PICTURE, size);
  bigIcon_ = loadIcon(instance_, IDI_APPLICATION_ICON, GetSystemMetrics(SM_CXICON));
  smallIcon_ = loadIcon(instance_, IDI_APPLICATION_ICON, GetSystemMetrics(SM_CXSMICON));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  for (HICON icon : old) {
    if (icon != nullptr) DestroyIcon(icon);
  }
}

void MainWindow::freePictures() {
  for (HICON* icon : {&idlePicture_, &draggingPicture_, &bigIcon_, &smallIcon_}) {
    if (*icon != nullptr) DestroyIcon(*icon);
    *icon = nullptr;
  }
}

void MainWindow::onCommand(int id, int notification) {
  if (notification != BN_CLICKED) return;
  switch (id) {
    case IdOf(Control::Command1): form_.Command1_Click(); break;
    case IdOf(Control::Command2): form_.Command2_Click(); break;
    case IdOf(Control::Command3): form_.Command3_Click(); break;
    case IdOf(Control::Command4): form_.Command4_Click(); break;
    default: break;  // IDCANCEL from Esc, among others: nothing to do
  }
}

void MainWindow::onTimer(UINT_PTR id) {
  switch (id) {
    case kTimer1: form_.Timer1_Timer(); break;
    case kTimer2: form_.Timer2_Timer(); break;
    case kTimer3: form_.Timer3_Timer(); break;
    case kAppearanceTimer:
      KillTimer(window_, kAppearanceTimer);  // one shot
      form_.AppearanceTimer_Timer();
      break;
    default: break;
  }
}

// Every way of closing the window ends here: the close box, the system menu,
// Alt+F4 and WM_CLOSE from any sender.
void MainWindow::onClose() {
  if (form_.Form_Unload() != 0) return;
  // The close hint's box may have been ended by a later close that destroyed
  // the window already.
  if (window_ != nullptr) DestroyWindow(window_);
}

void MainWindow::onDestroy() {
  endDrag();
  for (UINT_PTR timer : {kTimer1, kTimer2, kTimer3, kAppearanceTimer}) KillTimer(window_, timer);
  PostQuitMessage(0);
}

// Message boxes and other programs take the focus away; the dialog manager
// does not bring it back to the control that had it.
bool MainWindow::onActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return false;
  }
  if (focus_ == nullptr || !IsWindow(focus_)) focus_ = text1_;
  SetFocus(focus_);
  return true;
}

void MainWindow::onDpiChanged(UINT dpi, const RECT* suggested) {
  applyDpi(dpi);
  SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainWindow::Image1Proc(HWND image, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(image, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(image, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(image, message, wParam, lParam);
  return self->HandleImage1Message(image, message, wParam, lParam);
}

// Image1 takes a press of any mouse button and keeps the mouse until the
// release, wherever the pointer then is.
LRESULT MainWindow::HandleImage1Message(HWND image, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      beginDrag();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      endDrag();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a message box, Alt+Tab): the drag ends.
      endDrag();
      return 0;
    case WM_PAINT:
      onPaintImage1(image);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(image, GWLP_USERDATA, 0);
      break;
    case WM_SETCURSOR:
      if (dragCursor_) {
        SetCursor(crosshair_);
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(image, message, wParam, lParam);
}

void MainWindow::onPaintImage1(HWND image) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(image, &paint);
  RECT area;
  GetClientRect(image, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  HICON icon = shown_ == Picture::Dragging ? draggingPicture_ : idlePicture_;
  DrawIconEx(dc, 0, 0, icon, area.right, area.bottom, 0, nullptr, DI_NORMAL);
  EndPaint(image, &paint);
}

void MainWindow::beginDrag() {
  if (dragging_) return;
  dragging_ = true;
  SetCapture(image1_);
  form_.Image1_MouseDown();
}

void MainWindow::endDrag() {
  if (!dragging_) return;
  // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED back here.
  dragging_ = false;
  if (GetCapture() == image1_) ReleaseCapture();
  form_.Image1_MouseUp();
}

}  // namespace mainwindow::win32
