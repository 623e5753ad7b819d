// The natives of ObjRecognition, listed in the package's table (speech_natives.cpp).
#pragma once

#include "natives.h"

int CRRecognition(Mmachine* m);
int CRRecognition2(Mmachine* m);
int DSRecognition(Mmachine* m);
int FillRecognitionBuffer(Mmachine* m);
int ClearRecognitionBuffer(Mmachine* m);
int SetRecogntionVolume(Mmachine* m);
int GetRecogntionVolume(Mmachine* m);
int AddRecognitionWord(Mmachine* m);
int ResetRecognitionWords(Mmachine* m);
int SetRecogntionWordsConfidence(Mmachine* m);
int CBRecognition(Mmachine* m, int slot);
