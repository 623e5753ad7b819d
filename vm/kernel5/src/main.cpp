// Program entry: the whole process runs in ZELMMain; the program takes no arguments.
#include "zelm_main.h"

int main() { return ZELMMain(); }
