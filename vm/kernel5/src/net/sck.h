// The socket interface of the kernel's channels and of the network packages: connect, listen,
// datagrams, sends and receives, the life-socket test and the SOCKS proxy's routing. VM thread only.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>

#include "net/ssocket.h"

// What the socket interface needs of the kernel, handed over once by the service before the first
// socket is made: the socket I/O context that the VM thread polls, the channels' event callback
// (ZELMNetEvent), the socket registry's lookup by id (SKGetById) and the machine's ending
// (EndZelmMachine).
struct SCKkernelLinks {
  boost::asio::io_context* context = nullptr;
  SSocketCallback netEvent = nullptr;
  SSocket* (*getById)(int id) = nullptr;
  void (*endMachine)(int code) = nullptr;
};
void SCKsetKernelLinks(const SCKkernelLinks& links);
const SCKkernelLinks& SCKgetKernelLinks();

extern boost::asio::ip::address proxyIp;
extern int proxyPort;
extern boost::asio::ip::address proxyMask;
extern int socklife;

constexpr size_t SCK_TARGET_MAX = 256;

SSocket* SCKconnect(const char* target, boost::asio::ip::address& address, int& port, int& state);
SSocket* SCKstartserver(int port);
SSocket* SCKstartudpserver(int port);
int SCKsend(SSocket* socket, const char* bytes, int length);
int SCKsendAsync(SSocket* socket, const char* bytes, int length);
int SCKrecv(SSocket* socket, std::string& out, int maximum, boost::asio::ip::address& address, int& port);
int SCKsendudp(const char* target, const char* bytes, int length);
int SCKsendudpchn(SSocket* socket, const char* target, const char* bytes, int length);
SSocket* SCKaccept(SSocket* server, boost::asio::ip::address& address, int& port);
SSocket* SCKgetPoint(SSocket* socket, boost::asio::ip::address& address, int& port);
int SCKclose(SSocket* socket);
int SCKcloseserver(SSocket* socket);
int SCKpostclose(int id);
int SCKtestLife();
int SCKsetproxy(const char* address, const char* port, const char* mask);
int testconnect(const boost::asio::ip::address& address);
bool SCKproxyConfigured();
// True when a connection to `target` bypasses the SOCKS proxy.
bool SCKdirectRoad(const boost::asio::ip::address& target);
