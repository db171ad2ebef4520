#include <cstdio>

int main() {
  std::puts("Quillfen: the main window is not built yet; nothing to show.");
  return 0;
}
