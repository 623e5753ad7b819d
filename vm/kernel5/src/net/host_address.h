// Network start-up and host addressing: the host address table, the machine's own address, name
// resolution with a time-out, and the address texts. Called by the service's start-up, the
// kernel's host natives, the socket interface and the network packages, on the VM thread.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <cstddef>
#include <string>

constexpr int SCK_HOST_TABLE_SIZE = 32;
// Callers' out texts hold at least this much; every writer below is bounded by its size argument.
constexpr size_t SCK_TEXT_SIZE = 1204;

extern boost::asio::ip::address hostIPtab[SCK_HOST_TABLE_SIZE];
extern int nbIPtab;
extern boost::asio::ip::address localzelmIP;
extern char forcedIP[64];
// The channel capacities of the kernel, fixed by SCKinit.
extern int MAXSOCKS;
extern int maxsock;
extern int MAXSOCKSE;
// The host resolved to find the outbound interface when this host calls itself "localhost".
extern const char* SCKpublicHost;
// How long one name resolution may hold the VM thread.
extern std::chrono::milliseconds SCKresolveTimeout;

int SCKinit();
boost::asio::ip::address SCKgethostIP();
boost::asio::ip::address SCKloopbackIP();
std::string SCKhostname();
std::string SCKhostIP();
int SCKgetnbIP();
int SCKgetnthIP(char* out, int index, size_t size = SCK_TEXT_SIZE);
char* SCKgetstringbyip(char* out, const boost::asio::ip::address& address, int port, size_t size = SCK_TEXT_SIZE);
char* SCKgetstringbyip2(char* out, const boost::asio::ip::address& address, size_t size = SCK_TEXT_SIZE);
// A numeric address, else the resolver's first address; false (logged) when the name does not resolve.
bool SCKresolveAddress(const char* text, boost::asio::ip::address& out);
boost::asio::ip::address SCKgetIpFromString(const char* text);
char* SCKgethostbyname(char* out, const char* name, size_t size = SCK_TEXT_SIZE);
int SCKgetnamebyIP(char* out, const char* text, size_t size = SCK_TEXT_SIZE);
int SKlocalIp(const boost::asio::ip::address& address);
boost::asio::ip::address SCKbindadress();
boost::asio::ip::address SCKlocalconnection();
// The port after the first ":" (-1 when there is none); `host` receives the text before it.
int cutaddr(const char* text, std::string& host);
