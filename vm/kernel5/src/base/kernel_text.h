// Text functions the kernel shares with the plugins and the configuration reader: the quoting
// tokeniser handed to plugins, the line reader and the hexadecimal digit pair. No machine access.
#pragma once

// Splits `text` in place at separators outside double quotes (quotes and escapes are kept in the
// tokens) and stores a pointer to each token in `tokens`, which must have room for all of them.
// Returns the token count.
int Mcutting(char* text, char** tokens);

// Copies the next line of `source` (bytes of 0x20 and up) into `line`, which holds `size` bytes;
// returns where the following line starts, or null at the end of the text or for a line that
// does not fit.
char* stdGetLine(char* source, char* line, int size);

// The hexadecimal digit ('0' to '9', 'a' to 'f') of a value 0 to 15.
int hexcar(int nibble);

// The value of a hexadecimal digit of either case; 0 for any other byte.
int carhex(int digit);
