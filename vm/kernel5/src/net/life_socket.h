// The life test of the machine's life socket, which the interpreter runs once every 1,000,000
// instructions. The socket layer replaces this file with the test of the registered socket.
#pragma once

// 0 while the machine may go on; -1 after a broken life socket ended the machine.
int SCKtestLife();
