// Stand-in until the generated pictures land: plain 32x32 images.
#include "resources/pictures.h"

namespace resources {
namespace {
std::uint32_t blank[32 * 32] = {};
const Image kBlank{32, 32, blank};
const Cursor kCursor{kBlank, 15, 16};
}  // namespace
const Image& IdlePicture() { return kBlank; }
const Image& DraggingPicture() { return kBlank; }
const Cursor& CrosshairCursor() { return kCursor; }
const Image& ApplicationIcon() { return kBlank; }
}  // namespace resources
