// The family registry, the reference texts and the making of font records (see text_fonts.h).
#include "text_fonts.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace btfonts {

// Turns a font name or file plus a FontRequest into a measured ObjBTFont. Built-in fonts look
// their lower-cased name up in a registry that fills itself on first use, while file fonts get a
// renderer of their own, with fontVariantPath choosing among files by style. Both makers share
// applyRequest, then set scale and thickness before refSize, because the reference text is
// measured with them and lineHeight builds on the result.
std::map<std::string, type> font_to_cv;
bool initialized = false;

void initialize() {
  font_to_cv["arial"] = {BT_FONT_SANS, false, false, false};
  font_to_cv["arial black"] = {BT_FONT_SANS, true, true, false};
  font_to_cv["helvetica"] = {BT_FONT_SANS, false, false, false};
  font_to_cv["calibri"] = {BT_FONT_SANS, false, false, false};
  font_to_cv["system"] = {BT_FONT_SANS, false, false, false};
  font_to_cv["times new roman"] = {BT_FONT_SERIF, false, false, false};
  font_to_cv["times"] = {BT_FONT_SERIF, false, false, false};
  font_to_cv["georgia"] = {BT_FONT_SERIF, false, false, false};
  font_to_cv["sans"] = {BT_FONT_SANS, false, false, false};
  font_to_cv["serif"] = {BT_FONT_SERIF, false, false, false};
  font_to_cv["script"] = {BT_FONT_SCRIPT, false, false, false};
  initialized = true;
}

type& get(const std::string& name) {
  if (!initialized) initialize();
  // An existing entry is left as it is. The returned reference stays valid while other names are
  // added, since std::map does not move its nodes.
  return font_to_cv.try_emplace(name, type{0, false, false, false}).first->second;
}

bool has(const std::string& name) {
  if (!initialized) initialize();
  return font_to_cv.count(name) != 0;
}

}  // namespace btfonts

const char capsReference[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Each escape is one byte, and none is followed by a hex digit, which the compiler would read as
// part of the escape.
const std::string fullReference =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,;:!./"
    "\xA7&\xE9(-\xE8_\xE7\xE0@)]=}$\xA4*\xF9\xB5%";

// The absolute value is needed because file fonts can carry a thickness of -1. Thickness 2,
// reference height 22 and spacing 1.5 give 2 + 33 = 35.
int32_t ObjBTFont::lineHeight() const {
  return std::abs(thickness) + static_cast<int32_t>(float(refSize.height) * lineSpacing);
}

namespace {

void applyRequest(ObjBTFont& font, const FontRequest& request) {
  // A requested spacing of 0.6 equals the default of 1.0; without a request the default stays.
  if (request.hasSpacing) font.lineSpacing = request.spacing + 0.4f;
  font.lineType = (request.flags & BT_FONT_ANTIALIAS) ? 16 : 8;
}

}  // namespace

std::unique_ptr<ObjBTFont> makeBuiltinFont(const std::string& name, const FontRequest& request) {
  auto font = std::make_unique<ObjBTFont>();
  applyRequest(*font, request);
  std::string lower = name;
  for (char& c : lower) {
    // Only ASCII letters are folded; the registry's own keys are lower case.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  int32_t family = btfonts::has(lower) ? btfonts::get(lower).family : BT_FONT_SANS;
  const bool bold = request.flags & BT_FONT_BOLD, italic = request.flags & BT_FONT_ITALIC;
  switch (family) {
    case BT_FONT_SERIF:
      font->face = bold ? cv::FONT_HERSHEY_TRIPLEX : cv::FONT_HERSHEY_COMPLEX;
      break;
    case BT_FONT_SCRIPT:
      font->face = bold ? cv::FONT_HERSHEY_SCRIPT_COMPLEX : cv::FONT_HERSHEY_SCRIPT_SIMPLEX;
      break;
    default:
      font->face = bold ? cv::FONT_HERSHEY_DUPLEX : cv::FONT_HERSHEY_SIMPLEX;
  }
  if (italic) font->face += cv::FONT_ITALIC;
  int baseline = 0;
  // Measured at scale 1, so the quotient below is the factor that brings the capitals to the
  // requested size: capitals 22 high and a size of 44 give scale 2.
  int capsHeight = cv::getTextSize(capsReference, font->face, 1.0, 1, &baseline).height;
  font->fontHeight = request.size;
  font->scale = float(request.size) / float(capsHeight);
  if (family == BT_FONT_SERIF) {
    font->margin = italic ? int32_t(2.0f * font->scale) + 2 : 2;
  } else if (family == BT_FONT_SCRIPT) {
    font->margin = int32_t(4.0f * font->scale) + 2;
  } else {
    font->margin = 2;
  }
  // A name not yet known is added here as a plain sans entry, which agrees with the family chosen
  // above.
  const btfonts::type& entry = btfonts::get(lower);
  int32_t thickness = 1;
  if (entry.bold) thickness += entry.black ? 2 : 1;
  // The cast cuts toward zero: scale 0.5 gives -0.225 and adds 0, scale 2 gives 2.1 and adds 2.
  // Size 0 gives -1, which the next line lifts back to a thickness of 1.
  if (!(request.flags & BT_FONT_HOLLOW)) thickness += int32_t(1.55f * font->scale - 1.0f);
  font->thickness = thickness < 1 ? 1 : thickness;
  if (entry.italic) font->face += cv::FONT_ITALIC;
  font->refSize = cv::getTextSize(fullReference, font->face, double(font->scale), font->thickness, &baseline);
  return font;
}

std::string fontVariantPath(const std::string& path, int32_t flags) {
  namespace fs = std::filesystem;
  fs::path given(path);
  // Answers the variant's path, such as faceb.ttf for face.ttf and "b", or an empty string. The
  // error code overload keeps a failed lookup from throwing, so it just counts as no variant.
  auto candidate = [&](const char* suffix) {
    fs::path name = given.stem().generic_string() + suffix + given.extension().generic_string();
    fs::path p = given.has_parent_path() ? given.parent_path() / name : name;
    std::error_code error;
    fs::file_status status = fs::symlink_status(p, error);
    return !error && fs::exists(status) ? p.generic_string() : std::string();
  };
  std::string chosen;
  const bool bold = flags & BT_FONT_BOLD, italic = flags & BT_FONT_ITALIC;
  if (bold && italic) chosen = candidate("bi");
  // Bold is tried before italic, so a request for both without a "bi" file ends at the "b" file.
  if (chosen.empty() && bold) chosen = candidate("b");
  if (chosen.empty() && italic) chosen = candidate("i");
  return chosen.empty() ? path : chosen;
}

std::unique_ptr<ObjBTFont> makeFileFont(const std::string& file, const FontRequest& request) {
  auto font = std::make_unique<ObjBTFont>();
  font->isFreeType = true;
  font->renderer = bt::freetype::createFreeTypeFont();
  applyRequest(*font, request);
  if (!font->renderer->loadFontData(file, 0)) return nullptr;
  font->thickness = -1;
  try {
    // If this first measurement throws, scale stays 1, fontHeight 16 and refSize empty. With a
    // height of 12, scale is 12 / 11 = 1.09 and a size of 20 becomes a fontHeight of 21.
    int h16 = font->renderer->getTextSize(capsReference, 16, 1, nullptr).height;
    font->scale = float(h16) / 11.0f;
    font->fontHeight = int32_t(float(request.size) * font->scale);
    if (request.flags & BT_FONT_HOLLOW) font->thickness = int32_t(1.55f * font->scale - 1.0f) + 1;
    font->refSize = font->renderer->getTextSize(capsReference, font->fontHeight, font->thickness, nullptr);
  } catch (const cv::Exception&) {
    // A font that cannot be measured keeps what was set before; drawing reports its own errors.
  }
  font->margin = 2;
  return font;
}
