// The natives of "mPDFDOC.pkg-1.0" and the object types they make, shared by the plugin's entry
// (which registers them) and its tests.
#pragma once

#include "plugin_kernel.h"

extern int OBJ_PDFDOC_ZELM;
extern int OBJ_PDFPAGE_ZELM;

int destroyPdfObj(Mmachine* m, intptr_t handle, int32_t value);
int destroyPdfPageObj(Mmachine* m, intptr_t handle, int32_t value);

int CRpdfDocument(Mmachine* m);
int DSpdfDocument(Mmachine* m);
int SetPdfDocumentCharset(Mmachine* m);
int SavePdfDocument(Mmachine* m);
int SetPdfPageMode(Mmachine* m);
int SetPdfLayoutMode(Mmachine* m);
int LoadPdfTrueTypeFont(Mmachine* m);
int GetPdfPageSize(Mmachine* m);
int GetPdfPageTextWidth(Mmachine* m);
int AddPdfPage(Mmachine* m);
int AddPdfPageText(Mmachine* m);
int AddPdfPageBitmap(Mmachine* m);
int AddPdfPageImage(Mmachine* m);
int AddPdfPageRectangle(Mmachine* m);
int AddPdfPageEllipse(Mmachine* m);
int AddPdfPageLine(Mmachine* m);
