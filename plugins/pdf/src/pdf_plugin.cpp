// The PDF plugin's entry and exit, loaded under the key "spdf": its two object types and the
// package "mPDFDOC.pkg-1.0" of types, libharu's page constants, the alignment flags and natives.
#include <hpdf.h>

#include <vector>

#include "pdf_document.h"
#include "pdf_natives.h"

namespace {

// Builds a row for an integer constant. The field order is name, kind, type, value, and ITOO turns
// the plain C integer into the tagged word scripts work with, so PDF_ALIGN_LEFT goes in as
// ITOO(0), not as a bare 0.
constexpr NativeDefinition constant(const char* name, int value) { return {name, NATIVE_CONSTANT, "I", ITOO(value)}; }
// A function's row holds its arity where other rows hold a NATIVE_ kind. The arity has to match
// the argument list in the type string, where a bracketed tuple counts once: "fun [ObjPdfDoc
// ObjPdfPage [F F] [F F] F I] I" is 6 arguments, not 8.
NativeDefinition native(const char* name, int arity, const char* type, NativeFunction f) {
  return {name, arity, type, NATIVE_FUNCTION(f)};
}

// The two type rows carry no type string and a value of 0. Signatures below refer to them by name,
// so renaming one means changing those strings too. Chn and ObjBitmap also occur in signatures but
// have no row here.
const NativeDefinition pdfRows[] = {
    {"ObjPdfDoc", NATIVE_TYPE, nullptr, 0},
    {"ObjPdfPage", NATIVE_TYPE, nullptr, 0},
    constant("PDF_PAGE_A3", HPDF_PAGE_SIZE_A3),
    constant("PDF_PAGE_A4", HPDF_PAGE_SIZE_A4),
    constant("PDF_PAGE_A5", HPDF_PAGE_SIZE_A5),
    constant("PDF_PAGE_B4", HPDF_PAGE_SIZE_B4),
    constant("PDF_PAGE_B5", HPDF_PAGE_SIZE_B5),
    constant("PDF_PAGE_COMM1", HPDF_PAGE_SIZE_COMM10),
    constant("PDF_PAGE_EOF", HPDF_PAGE_SIZE_EOF),
    constant("PDF_PAGE_EXECUTIVE", HPDF_PAGE_SIZE_EXECUTIVE),
    constant("PDF_PAGE_LEGAL", HPDF_PAGE_SIZE_LEGAL),
    constant("PDF_PAGE_LETTER", HPDF_PAGE_SIZE_LETTER),
    constant("PDF_PAGE_US4X6", HPDF_PAGE_SIZE_US4x6),
    constant("PDF_PAGE_US4X8", HPDF_PAGE_SIZE_US4x8),
    constant("PDF_PAGE_US5X7", HPDF_PAGE_SIZE_US5x7),
    constant("PDF_PAGE_PORTRAIT", HPDF_PAGE_PORTRAIT),
    constant("PDF_PAGE_LANDSCAPE", HPDF_PAGE_LANDSCAPE),
    constant("PDF_PAGE_MODE_EOF", HPDF_PAGE_MODE_EOF),
    constant("PDF_PAGE_MODE_FULLSCREEN", HPDF_PAGE_MODE_FULL_SCREEN),
    constant("PDF_PAGE_MODE_NONE", HPDF_PAGE_MODE_USE_NONE),
    constant("PDF_PAGE_MODE_OUTLINE", HPDF_PAGE_MODE_USE_OUTLINE),
    constant("PDF_PAGE_MODE_THUMBS", HPDF_PAGE_MODE_USE_THUMBS),
    constant("PDF_PAGE_LAYOUT_EOF", HPDF_PAGE_LAYOUT_EOF),
    constant("PDF_PAGE_LAYOUT_ONE_COLUMN", HPDF_PAGE_LAYOUT_ONE_COLUMN),
    constant("PDF_PAGE_LAYOUT_SINGLE", HPDF_PAGE_LAYOUT_SINGLE),
    constant("PDF_PAGE_LAYOUT_TWO_COLUMN_LEFT", HPDF_PAGE_LAYOUT_TWO_COLUMN_LEFT),
    constant("PDF_PAGE_LAYOUT_TWO_COLUMN_RIGHT", HPDF_PAGE_LAYOUT_TWO_COLUMN_RIGHT),
    constant("PDF_PAGE_LAYOUT_TWO_PAGE_LEFT", HPDF_PAGE_LAYOUT_TWO_PAGE_LEFT),
    constant("PDF_PAGE_LAYOUT_TWO_PAGE_RIGHT", HPDF_PAGE_LAYOUT_TWO_PAGE_RIGHT),
    constant("PDF_ALIGN_LEFT", 0),
    constant("PDF_ALIGN_RIGHT", PDF_ALIGN_RIGHT),
    constant("PDF_ALIGN_CENTER", PDF_ALIGN_CENTER),
    constant("PDF_ALIGN_TOP", PDF_ALIGN_TOP),
    constant("PDF_ALIGN_BOTTOM", PDF_ALIGN_BOTTOM),
    constant("PDF_ALIGN_MIDDLE", PDF_ALIGN_MIDDLE),
    native("_CRpdfDocument", 5, "fun [Chn S S S I] ObjPdfDoc", CRpdfDocument),
    native("_DSpdfDocument", 1, "fun [ObjPdfDoc] I", DSpdfDocument),
    native("_SetPdfDocumentCharset", 2, "fun [ObjPdfDoc S] I", SetPdfDocumentCharset),
    native("_SavePdfDocument", 2, "fun [ObjPdfDoc W] I", SavePdfDocument),
    native("_SetPdfPageMode", 2, "fun [ObjPdfDoc I] I", SetPdfPageMode),
    native("_SetPdfLayoutMode", 2, "fun [ObjPdfDoc I] I", SetPdfLayoutMode),
    native("_LoadPdfTrueTypeFont", 2, "fun [ObjPdfDoc P] S", LoadPdfTrueTypeFont),
    native("_GetPdfPageSize", 2, "fun [ObjPdfDoc ObjPdfPage] [F F]", GetPdfPageSize),
    native("_GetPdfPageTextWidth", 5, "fun [ObjPdfDoc ObjPdfPage S S F] F", GetPdfPageTextWidth),
    native("_AddPdfPage", 3, "fun [ObjPdfDoc I I] ObjPdfPage", AddPdfPage),
    native("_AddPdfPageText", 8, "fun [ObjPdfDoc ObjPdfPage S [F F] I S F I] I", AddPdfPageText),
    native("_AddPdfPageBitmap", 6, "fun [ObjPdfDoc ObjPdfPage ObjBitmap [F F] [F F] I] I", AddPdfPageBitmap),
    native("_AddPdfPageImage", 6, "fun [ObjPdfDoc ObjPdfPage P [F F] [F F] I] I", AddPdfPageImage),
    native("_AddPdfPageRectangle", 9, "fun [ObjPdfDoc ObjPdfPage [F F] [F F] F I I I I] I", AddPdfPageRectangle),
    native("_AddPdfPageEllipse", 9, "fun [ObjPdfDoc ObjPdfPage [F F] [F F] F I I I I] I", AddPdfPageEllipse),
    native("_AddPdfPageLine", 6, "fun [ObjPdfDoc ObjPdfPage [F F] [F F] F I] I", AddPdfPageLine),
};
constexpr int PDF_ROWS = sizeof pdfRows / sizeof pdfRows[0];
// Stops the build when a row is added or dropped without updating the total: 2 + 33 + 16 = 51. It
// checks only the sum, so replacing a constant with a native passes and leaves the message
// outdated.
static_assert(PDF_ROWS == 51, "two types, 33 constants and 16 natives");

}  // namespace

// Keeping the kernel's table comes first, because everything after it calls through ww.
int ZelmSPdfLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading PDF document Support\n");
  // Both type ids go into globals shared with the natives, and they are set before the package
  // makes those natives callable. Each type is registered with its own destroy callback.
  OBJ_PDFDOC_ZELM = ww->OBJregister(0, 0, destroyPdfObj, "OBJ_PDFDOC_ZELM");
  OBJ_PDFPAGE_ZELM = ww->OBJregister(0, 1, destroyPdfPageObj, "OBJ_PDFPAGE_ZELM");
  // The kernel takes the package as four parallel columns.
  std::vector<const char*> names, types;
  // Values are pointer-sized because this column mixes tagged integers with function addresses,
  // which 32 bits would cut short on a 64-bit platform.
  std::vector<intptr_t> values;
  std::vector<int32_t> kinds;
  // One push per column and row keeps index i of all four vectors on the same definition, and
  // their length equal to PDF_ROWS. The vectors end with this function; the strings they point to
  // are literals and outlive it.
  for (const NativeDefinition& row : pdfRows) {
    names.push_back(row.name);
    kinds.push_back(static_cast<int32_t>(row.kind));
    types.push_back(row.type);
    values.push_back(row.value);
  }
  // The columns go in as names, values, kinds, types, which is not the field order of a row.
  int k = ww->PKhardpak(m, "mPDFDOC.pkg-1.0", PDF_ROWS, names.data(), values.data(), kinds.data(), types.data());
  ww->MMechostr(2, " > Successfully Loaded\n\n");
  return k;
}

// Only logs and reports 0. It uses the ww kept at loading, so it relies on ZelmSPdfLoadPlugin
// having run before.
int ZelmSPdfUnloadPlugin() {
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Unloading PDF document Support\n");
  ww->MMechostr(2, " > Successfully unloaded\n\n");
  return 0;
}
