// Measures the HTTP server package against nginx serving the same small page on loopback, in the
// same run: ab sends HTTP/1.0 requests, one per connection; the table gives requests per second,
// the 99th percentile latency and their ratios. Run: build/bench/http_server [requests] [clients]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>

#include "machine.h"
#include "net/host_address.h"
#include "net/http_server.h"
#include "net/sck.h"
#include "objects.h"
#include "string_values.h"

// Drives both servers with the same ab command on a free loopback port and turns ab's printed
// report into two figures per server. nginx runs as a child process, so its side simply waits for
// ab. The package runs inside this process, so ab works on another thread while the calling thread
// turns the event loop that answers it. A side that could not be measured yields zeros, which main
// turns into a failing exit code.
extern char** environ;

namespace {

const char PAGE[] = "<p>hello</p>\n";

// The script's request callback: answers the page with its header.
int answerPage(Mmachine* m) {
  // Built on the first request and reused afterwards. sizeof counts the closing NUL, so the
  // 14-byte array gives a Content-Length of 13.
  static const std::string answer = std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: ") +
                                    std::to_string(sizeof PAGE - 1) + "\r\n\r\n" + PAGE;
  if (Mpushstrblocn(m, answer.data(), static_cast<int32_t>(answer.size()))) return -1;
  // Taken off the stack first, so that the four words of the call are on top again; dropping three
  // of them leaves one slot for the result.
  int32_t result = MMpull(m);
  m->pp += 3;  // the function word, the connection, the user value and the request become the result
  MMset(m, 0, result);
  return 1;
}

// Binding to port 0 lets the system choose an unused port. The acceptor closes on return, which
// frees the port for the server under test.
int freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
  return a.local_endpoint().port();
}

struct Result {
  double perSecond = 0;
  double p99 = 0;
};

// A figure that is not found stays 0. A line "  99%     12" gives a p99 of 12, in ab's whole
// milliseconds.
Result parseAb(const std::string& out) {
  Result r;
  std::smatch match;
  if (std::regex_search(out, match, std::regex("Requests per second:\\s+([0-9.]+)"))) r.perSecond = std::stod(match[1]);
  if (std::regex_search(out, match, std::regex("\\n\\s*99%\\s+([0-9]+)"))) r.p99 = std::stod(match[1]);
  return r;
}

std::future<std::string> ab(int port, int requests, int clients) {
  std::string command = "ab -q -n " + std::to_string(requests) + " -c " + std::to_string(clients) +
                        " http://127.0.0.1:" + std::to_string(port) + "/ 2>&1";
  // The async policy matters: a deferred task would never report ready, and the polling loop in
  // measureOurs would not end. If popen fails, the empty text parses to zeros.
  return std::async(std::launch::async, [command] {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
  });
}

Result measureOurs(int requests, int clients) {
  boost::asio::io_context io;
  SCKkernelLinks links;
  links.context = &io;
  SCKsetKernelLinks(links);
  maxsock = 1000001;
  MMinimachine(&mzelm, 1 << 20);
  for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
  mzelm.globalsBase = mzelm.pp;
  OBJinit();
  MinterpreterHook = answerPage;
  MMpush(&mzelm, NIL);
  if (ZELMloadHTTPserver(&mzelm)) return {};
  mzelm.pp++;
  int port = freePort();
  MMpush(&mzelm, ITOO(1));
  MMpush(&mzelm, ITOO(port));
  MMpush(&mzelm, ITOO(1));
  MMpush(&mzelm, NIL);
  MstartHTTPserver(&mzelm);
  // NIL on top means the server did not start, so ab is not launched against a dead port.
  if (MMget(&mzelm, 0) == NIL) return {};
  auto out = ab(port, requests, clients);
  while (out.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    // run_for leaves the context stopped once it runs out of work, and later calls would return at
    // once without this restart. The 2 ms slices bound how late the end of ab is noticed.
    io.restart();
    io.run_for(std::chrono::milliseconds(2));
  }
  return parseAb(out.get());
}

Result measureNginx(int requests, int clients) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelm-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "www");
  std::ofstream(dir / "www" / "index.html") << PAGE;
  int port = freePort();
  std::string d = dir.string();
  // With no daemon and no master process, the spawned pid is the serving process itself, so the
  // signal and the wait below reach it. The temporary stream closes at the end of the statement,
  // so the configuration is on disk before nginx starts.
  std::ofstream(dir / "nginx.conf") << "daemon off;\nmaster_process off;\nerror_log " << d << "/error.log;\npid " << d
                                    << "/nginx.pid;\nevents { worker_connections 1024; }\nhttp {\n access_log off;\n"
                                    << " client_body_temp_path " << d << ";\n proxy_temp_path " << d
                                    << ";\n fastcgi_temp_path " << d << ";\n uwsgi_temp_path " << d
                                    << ";\n scgi_temp_path " << d << ";\n server {\n  listen 127.0.0.1:" << port
                                    << ";\n  root " << d << "/www;\n }\n}\n";
  std::string conf = (dir / "nginx.conf").string();
  const char* argv[] = {"nginx", "-p", d.c_str(), "-c", conf.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return {};
  // Gives nginx time to open its port before ab connects.
  usleep(300000);
  Result r = parseAb(ab(port, requests, clients).get());
  kill(pid, SIGTERM);
  // Waits for the exit before the folder with nginx's log and pid file is removed.
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int requests = argc > 1 ? atoi(argv[1]) : 20000;
  int clients = argc > 2 ? atoi(argv[2]) : 32;
  Result nginx = measureNginx(requests, clients);
  Result ours = measureOurs(requests, clients);
  printf("%-20s %12s %10s\n", "server", "requests/s", "p99 ms");
  printf("%-20s %12.0f %10.0f\n", "nginx", nginx.perSecond, nginx.p99);
  printf("%-20s %12.0f %10.0f\n", "HTTPserver.pkg2.0", ours.perSecond, ours.p99);
  // ab rounds latency to whole milliseconds, so a fast nginx can show a p99 of 0; the ratio line
  // is then left out, while the exit code depends on the request rates alone.
  if (nginx.perSecond > 0 && nginx.p99 > 0)
    printf("%-20s %12.2f %10.2f\n", "ratio (ours/nginx)", ours.perSecond / nginx.perSecond, ours.p99 / nginx.p99);
  return ours.perSecond > 0 && nginx.perSecond > 0 ? 0 : 1;
}
