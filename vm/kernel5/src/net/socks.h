// The SOCKS 4 and 5 client: the process-wide settings, the table of its messages and the
// handshakes that tunnel a TCP client socket through the proxy. Called by SCKconnect, the HTTP
// client, telnet and the configuration reader, on the VM thread.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <cstdint>

class SSocket;

constexpr int SOCKS_FIELD_MAX = 254;

struct SocksErrorClass {
  const char* message;
  int detailCount;
  const char* details[10];
};
constexpr int SOCKS_ERROR_CLASSES = 17;
extern const SocksErrorClass SOCKS_ERRORCLASS_MSG[SOCKS_ERROR_CLASSES];

extern int socksVer;
extern int socks5Authentication;
// How long the proxy may take over each step of the handshake.
extern std::chrono::milliseconds socksTimeout;

int SOCKSsetVersion(int version);
int SOCKSsetAuthentication(int flag);
int SOCKSsetUsername(const char* text);
int SOCKSsetPassword(const char* text);
int SOCKSconnect(SSocket* socket, const boost::asio::ip::address& destination, uint16_t port);
int SOCKSconnect_PROTO4(SSocket* socket, const boost::asio::ip::address& destination, uint16_t port);
int SOCKSconnect_PROTO5(SSocket* socket, const boost::asio::ip::address& destination, uint16_t port);
int SOCKSerror(SSocket* socket, int errorClass, int detail);
