// The libharu calls of the PDF documents, taken from the library at their first call: a program that
// never writes a PDF does not load libharu at every start. Called by
// pdf_document.cpp under libharu's own names and declarations; without the library no document is
// made (HPDF_New answers null), so the plugin's documents answer NIL.
#include <hpdf.h>

#include "kits/lazy_library/lazy_library.h"

// Each entry below expands into the definition of one libharu function, so a call made under the
// library's own name lands here and is passed on to the library named by ZELM_HPDF_SONAME. The
// arguments are the return type, the function name, the parameter list with types, the same
// parameters as bare names, and last the value answered when the library can't be had. Both lists
// keep their own parentheses, because the commas inside them would otherwise split them into
// separate macro arguments: HPDF_GetFont passes five arguments, though its function takes three
// parameters.
#define HPDF_FORWARD(...) LAZY_FORWARD(ZELM_HPDF_SONAME, __VA_ARGS__)
// The form for functions that return nothing, HPDF_Free and HPDF_ResetError: it takes no fallback
// value, so a caller can't tell from the call whether the library was reached. The entry ends
// after the list of bare parameter names.
#define HPDF_FORWARD_VOID(...) LAZY_FORWARD_VOID(ZELM_HPDF_SONAME, __VA_ARGS__)

extern "C" {

// The fallback follows the return type. Handles and font names answer nullptr, sizes and measures
// answer 0, and every HPDF_STATUS function answers HPDF_INVALID_DOCUMENT, which is not 0: HPDF_OK
// is 0, so a 0 there would report success for work that was never done. A 0 from
// HPDF_Page_GetWidth or HPDF_GetStreamSize carries no such signal and reads like a real measure,
// so the null from HPDF_New is the place to stop. The bare names must stand in the order of the
// parameters: x and y of HPDF_Page_MoveTo are both HPDF_REAL, and swapping them would compile and
// move the point. Since hpdf.h declares the same functions with C linkage, an entry whose types
// differ from the header fails to compile.
HPDF_FORWARD(HPDF_Page, HPDF_AddPage, (HPDF_Doc pdf), (pdf), nullptr)
HPDF_FORWARD_VOID(HPDF_Free, (HPDF_Doc pdf), (pdf))
HPDF_FORWARD(HPDF_Font, HPDF_GetFont, (HPDF_Doc pdf, const char* font_name, const char* encoding_name),
             (pdf, font_name, encoding_name), nullptr)
HPDF_FORWARD(HPDF_UINT32, HPDF_GetStreamSize, (HPDF_Doc pdf), (pdf), 0)
HPDF_FORWARD(HPDF_STATUS, HPDF_Image_AddSMask, (HPDF_Image image, HPDF_Image smask), (image, smask),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_UINT, HPDF_Image_GetHeight, (HPDF_Image image), (image), 0)
HPDF_FORWARD(HPDF_UINT, HPDF_Image_GetWidth, (HPDF_Image image), (image), 0)
HPDF_FORWARD(HPDF_Image, HPDF_LoadJpegImageFromMem, (HPDF_Doc pdf, const HPDF_BYTE* buffer, HPDF_UINT size),
             (pdf, buffer, size), nullptr)
HPDF_FORWARD(HPDF_Image, HPDF_LoadRawImageFromMem,
             (HPDF_Doc pdf, const HPDF_BYTE* buf, HPDF_UINT width, HPDF_UINT height, HPDF_ColorSpace color_space,
              HPDF_UINT bits_per_component),
             (pdf, buf, width, height, color_space, bits_per_component), nullptr)
HPDF_FORWARD(const char*, HPDF_LoadTTFontFromFile, (HPDF_Doc pdf, const char* file_name, HPDF_BOOL embedding),
             (pdf, file_name, embedding), nullptr)
HPDF_FORWARD(const char*, HPDF_LoadTTFontFromFile2,
             (HPDF_Doc pdf, const char* file_name, HPDF_UINT index, HPDF_BOOL embedding),
             (pdf, file_name, index, embedding), nullptr)
HPDF_FORWARD(HPDF_Doc, HPDF_New, (HPDF_Error_Handler user_error_fn, void* user_data), (user_error_fn, user_data),
             nullptr)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_BeginText, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_Concat,
             (HPDF_Page page, HPDF_REAL a, HPDF_REAL b, HPDF_REAL c, HPDF_REAL d, HPDF_REAL x, HPDF_REAL y),
             (page, a, b, c, d, x, y), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_DrawImage,
             (HPDF_Page page, HPDF_Image image, HPDF_REAL x, HPDF_REAL y, HPDF_REAL width, HPDF_REAL height),
             (page, image, x, y, width, height), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_Ellipse, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y, HPDF_REAL xray, HPDF_REAL yray),
             (page, x, y, xray, yray), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_EndPath, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_EndText, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_Fill, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_UINT16, HPDF_Page_GetGMode, (HPDF_Page page), (page), 0)
HPDF_FORWARD(HPDF_REAL, HPDF_Page_GetHeight, (HPDF_Page page), (page), 0)
HPDF_FORWARD(HPDF_REAL, HPDF_Page_GetWidth, (HPDF_Page page), (page), 0)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_LineTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_MoveTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_Rectangle,
             (HPDF_Page page, HPDF_REAL x, HPDF_REAL y, HPDF_REAL width, HPDF_REAL height), (page, x, y, width, height),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_SetFontAndSize, (HPDF_Page page, HPDF_Font font, HPDF_REAL size),
             (page, font, size), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_SetLineWidth, (HPDF_Page page, HPDF_REAL line_width), (page, line_width),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_SetRGBFill, (HPDF_Page page, HPDF_REAL r, HPDF_REAL g, HPDF_REAL b),
             (page, r, g, b), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_SetRGBStroke, (HPDF_Page page, HPDF_REAL r, HPDF_REAL g, HPDF_REAL b),
             (page, r, g, b), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_SetSize, (HPDF_Page page, HPDF_PageSizes size, HPDF_PageDirection direction),
             (page, size, direction), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_Stroke, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_Page_TextOut, (HPDF_Page page, HPDF_REAL xpos, HPDF_REAL ypos, const char* text),
             (page, xpos, ypos, text), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_REAL, HPDF_Page_TextWidth, (HPDF_Page page, const char* text), (page, text), 0)
HPDF_FORWARD(HPDF_STATUS, HPDF_ReadFromStream, (HPDF_Doc pdf, HPDF_BYTE* buf, HPDF_UINT32* size), (pdf, buf, size),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD_VOID(HPDF_ResetError, (HPDF_Doc pdf), (pdf))
HPDF_FORWARD(HPDF_STATUS, HPDF_ResetStream, (HPDF_Doc pdf), (pdf), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_SaveToStream, (HPDF_Doc pdf), (pdf), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_SetCompressionMode, (HPDF_Doc pdf, HPDF_UINT mode), (pdf, mode), HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_SetInfoAttr, (HPDF_Doc pdf, HPDF_InfoType type, const char* value), (pdf, type, value),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_SetPageLayout, (HPDF_Doc pdf, HPDF_PageLayout layout), (pdf, layout),
             HPDF_INVALID_DOCUMENT)
HPDF_FORWARD(HPDF_STATUS, HPDF_SetPageMode, (HPDF_Doc pdf, HPDF_PageMode mode), (pdf, mode), HPDF_INVALID_DOCUMENT)

}  // extern "C"
