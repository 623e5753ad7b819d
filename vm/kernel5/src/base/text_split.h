// Text services the kernel borrows from the base library: the configuration's word splitter with
// its backslash escapes, and the plain hexadecimal reader of the echo mask.
#pragma once

// Splits `text` in place into words separated by spaces, carriage returns and newlines, decoding
// backslash escapes, and stores a pointer to each of the first `capacity` words in `words`; the
// rest of the text is left alone. Returns the number of words stored.
int strCutting(char* text, char** words, int capacity);

// The value of the hexadecimal digits at the start of `text` (no sign, no prefix); 0 for none.
int myhtoi(const char* text);
