// Tells what an X11 window shows the desktop of itself: its class (WM_CLASS) and its icons
// (_NET_WM_ICON), each icon also written as OUT_PREFIX<width>x<height>.ppm.
//   window_facts WINDOW_ID OUT_PREFIX
// prints "class NAME CLASS", then "icon WxH" for each icon, in the window's order.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_facts WINDOW_ID OUT_PREFIX\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_facts: cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) != 0) {
    std::printf("class %s %s\n", hint.res_name, hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                         1L << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Format 32 comes as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; at + 2 <= count;) {
      const unsigned long width = values[at], height = values[at + 1];
      at += 2;
      if (width * height > count - at) break;
      std::printf("icon %lux%lu\n", width, height);
      const std::string path =
          std::string(argv[2]) + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
      if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fprintf(out, "P6\n%lu %lu\n255\n", width, height);
        for (unsigned long i = 0; i < width * height; ++i) {
          const unsigned long argb = values[at + i];
          const unsigned char rgb[3] = {static_cast<unsigned char>(argb >> 16),
                                        static_cast<unsigned char>(argb >> 8),
                                        static_cast<unsigned char>(argb)};
          std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
      }
      at += width * height;
    }
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return 0;
}
