// The life test called by the interpreter between slices. No life socket can be registered before
// the socket layer exists, and "no life socket" means the machine lives.
#include "net/life_socket.h"

int SCKtestLife() { return 0; }
