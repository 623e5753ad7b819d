// The natives of the "Zelm" package, one function per row of its table (zelm_package.cpp); the
// kernel also calls some of them directly with the same stack contract.
#pragma once

struct Mmachine;

// Numbers (numeric_natives.cpp)
int MBmax(Mmachine* m);
int MBmin(Mmachine* m);
int MBabs(Mmachine* m);
int MBitoa(Mmachine* m);
int MBitoh(Mmachine* m);
int MBatoi(Mmachine* m);
int MBhtoi(Mmachine* m);
int MBatof(Mmachine* m);
int MBround(Mmachine* m);
int MBftoa(Mmachine* m);
int MBftoa5d(Mmachine* m);
int MBftoa4d(Mmachine* m);
int MBftoa3d(Mmachine* m);
int MBftoa2d(Mmachine* m);
int MBftoa1d(Mmachine* m);
int MBabsf(Mmachine* m);
int MBsqr(Mmachine* m);
int MBsqrt(Mmachine* m);
int MBpow(Mmachine* m);
int MBrootn(Mmachine* m);
int MBexp(Mmachine* m);
int MBlog(Mmachine* m);
int MBlog10(Mmachine* m);
int MBcos(Mmachine* m);
int MBsin(Mmachine* m);
int MBtan(Mmachine* m);
int MBacos(Mmachine* m);
int MBasin(Mmachine* m);
int MBatan(Mmachine* m);
int MBatan2(Mmachine* m);
int MBmaxf(Mmachine* m);
int MBminf(Mmachine* m);
int MBmodf(Mmachine* m);
int MBPIf(Mmachine* m);
int MBEf(Mmachine* m);
int MBrand(Mmachine* m);
int MBsrand(Mmachine* m);
// Declares the natives of one float argument to native registration as computations of a word,
// which the interpreter runs without a call; before the package registers them.
void MBdeclareFloatFunctions();

// Strings (string_natives.cpp)
int MBstrlen(Mmachine* m);
int MBstrcat(Mmachine* m);
int MBstrcatn(Mmachine* m);
int MBstrdup(Mmachine* m);
int MBsubstr(Mmachine* m);
int MBstrcpy(Mmachine* m);
int ZELMstrtruncate(Mmachine* m);
int MBstrcmp(Mmachine* m);
int MBstrcmpi(Mmachine* m);
int MBstrfind(Mmachine* m);
int MBstrfindi(Mmachine* m);
int ZELMstrfind2List(Mmachine* m);
int MBnth_char(Mmachine* m);
int MBset_nth_char(Mmachine* m);
int MBmemcpy(Mmachine* m);
int MBstrlowercase(Mmachine* m);
int MBstruppercase(Mmachine* m);
int MBstrtrim(Mmachine* m);
int ZELMstrncat(Mmachine* m);
int MBctoa(Mmachine* m);
int MBlisttostr(Mmachine* m);
int MBstrtolist(Mmachine* m);
int MBstrcatinit(Mmachine* m);
int MBstrcatblit(Mmachine* m);
int MBstrcatlen(Mmachine* m);
int MBstrmd5(Mmachine* m);
int FUNctozelm(Mmachine* m);

// Text codings, lines and words (text_coding_natives.cpp)
int MBstrtoweb(Mmachine* m);
int MBwebtostr(Mmachine* m);
int MBstrtoutf8(Mmachine* m);
int MButf8tostr(Mmachine* m);
int MBlineextr(Mmachine* m);
int MBlinebuild(Mmachine* m);
int MBlinebuild2(Mmachine* m);
int MBstrextr(Mmachine* m);
int MBstrextr2(Mmachine* m);
int MBstrbuild(Mmachine* m);
int MBstrbuild2(Mmachine* m);
int MBlgetinfo(Mmachine* m);
int MBlgetinfoi(Mmachine* m);
int MBlgetinfos(Mmachine* m);

// Lists, arrays and tuples (list_natives.cpp)
int MBhd(Mmachine* m);
int MBtl(Mmachine* m);
int MBsizelist(Mmachine* m);
int MBnth_list(Mmachine* m);
int MBendlist(Mmachine* m);
int MBlcat(Mmachine* m);
int ZELMlistextr(Mmachine* m);
int MBlistmap(Mmachine* m);
int MBtabtolist(Mmachine* m);
int MBtabtolistR(Mmachine* m);
int MBlisttotab(Mmachine* m);
int MBlisttotabR(Mmachine* m);
int ZELMtupleGet(Mmachine* m);
int ZELMtupleSet(Mmachine* m);
int ZELMtupleSize(Mmachine* m);
int ZELMtupleNew(Mmachine* m);
int FUNlist(Mmachine* m);

// Time (time_natives.cpp)
int MBtime(Mmachine* m);
int MBctime(Mmachine* m);
int MBgmtime(Mmachine* m);
int MBlocaltime(Mmachine* m);

// Regular expressions (regex_natives.cpp)
int MBregexMatch(Mmachine* m);
int MBregexSearch(Mmachine* m);
int MBregexReplace(Mmachine* m);
int MBregexSplit(Mmachine* m);

// Word format helpers of strbuild: one word escaped into `out` (returns the end), its escaped size.
char* MBcopyword(char* out, int* stringPayload);
int MBsizeword(int* stringPayload);
