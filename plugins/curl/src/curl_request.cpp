// The request object and its transfer (see curl_request.h): option storage on the VM thread, the
// libcurl easy transfer with its callbacks on whichever thread runs it, and the hand-over that lets
// the VM thread destroy a request without waiting for libcurl.
#include "curl_request.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>

#include "curl_connections.h"
#include "curl_service.h"
#include "guards.h"
#include "long_natives.h"
#include "plugin_kernel.h"
#include "posted_records.h"

CURL* (*SCurl::easyInit)() = curl_easy_init;

namespace {

const char* const USER_AGENT = "ZelmCurl-agent/1.0";
// Every network protocol the package's options serve; file, dict, gopher, ldap, smb and the rest
// are refused however the URL arrives.
const char* const PROTOCOLS = "http,https,ftp,ftps,sftp,scp,smtp,smtps,imap,imaps,pop3,pop3s,rtsp,tftp,telnet";
const char* const REDIRECT_PROTOCOLS = "http,https,ftp,ftps";
// The connection cache size of a request that does not set MAXCONNECTS: libcurl's default for an
// easy handle, which curl_easy_perform gives the multi handle it runs the request on.
const long EASY_MAX_CONNECTS = 5;

// Requests whose transfer runs now, so that the unload can stop them before it joins the pool.
std::mutex runningMutex;
std::set<SCurl*> running;
// Requests whose object was not destroyed yet.
std::mutex keptMutex;
std::set<SCurl*> kept;

struct EasyCleanup {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MimeFree {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using ListHolder = std::unique_ptr<curl_slist, ListFree>;

void refuse() { ww->MMechostr(2, "CURL option not found or not implemented with this param type\n"); }

// A whole decimal integer of 32 bits, or false.
bool parseNumber(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

ListHolder makeList(const std::vector<std::string>& texts) {
  ListHolder list;
  for (const std::string& t : texts) {
    curl_slist* grown = curl_slist_append(list.get(), t.c_str());
    if (!grown) throw std::bad_alloc();
    list.release();
    list.reset(grown);
  }
  return list;
}

}  // namespace

SCurl::SCurl(std::string u) : url(std::move(u)), serial_(zelm::LiveObjects::instance().add(this)) {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.insert(this);
}

SCurl::~SCurl() = default;

SCurl* SCurl::find(uint64_t serial) { return static_cast<SCurl*>(zelm::LiveObjects::instance().find(serial)); }

// --- Options (VM thread, before the transfer is asked for) ------------------------------------------

bool SCurl::Kept(int option, CurlOptionKind kind) {
  if (curlAccepts(kind, option)) return true;
  refuse();
  return false;
}

bool SCurl::SetOption(int option, int32_t number) {
  if (!Kept(option, CURL_KIND_NUMBER)) return false;
  SCurlOption entry;
  entry.option = option;
  entry.number = number;
  options.push_back(std::move(entry));
  return true;
}

bool SCurl::SetOption(int option, const std::string& text) {
  if (!Kept(option, CURL_KIND_TEXT)) return false;
  SCurlOption entry;
  entry.option = option;
  if (curlIsNumberGivenAsText(option)) {
    // libcurl reads a long here: the text must be a number, handed over as one.
    if (!parseNumber(text, entry.number)) {
      refuse();
      return false;
    }
  } else {
    entry.kind = CURL_KIND_TEXT;
    entry.text = text;
  }
  options.push_back(std::move(entry));
  return true;
}

bool SCurl::SetOption(int option, const std::vector<std::string>& texts) {
  if (!Kept(option, CURL_KIND_LIST)) return false;
  SCurlOption entry;
  entry.option = option;
  entry.kind = CURL_KIND_LIST;
  entry.list = texts;
  options.push_back(std::move(entry));
  return true;
}

bool SCurl::SetOption(int option, const char* bytes, size_t size) {
  if (!Kept(option, CURL_KIND_DATA)) return false;
  SCurlOption entry;
  entry.option = option;
  entry.kind = CURL_KIND_DATA;
  entry.data.assign(bytes, size);
  options.push_back(std::move(entry));
  return true;
}

void SCurl::SetHeader(const std::vector<std::string>& lines) {
  SCurlOption entry;
  entry.option = CURLOPT_HTTPHEADER;
  entry.kind = CURL_KIND_LIST;
  entry.list = lines;
  options.push_back(std::move(entry));
}

void SCurl::AddFormField(const std::string& name, const std::string& value, bool isFile) {
  formFields.push_back(SFormField{name, value, isFile});
}

// --- Asking for the transfer, and its end --------------------------------------------------------

void SCurl::CallAsync() {
  state_ = State::ASKED;
  try {
    SService::GetInstance()->addWork([this] { ExecSync(true); }, [this] { Ended(); });
  } catch (const std::exception& e) {
    ww->MMechostr(2, "SCurl thread error : %s, call the request synchronously.\n", e.what());
    ExecSync(false);
  }
}

void SCurl::CallSync() {
  state_ = State::ASKED;
  ExecSync(false);
}

void SCurl::ExecSync(bool counted) {
  countChunks = counted;
  {
    std::lock_guard<std::mutex> lock(runningMutex);
    running.insert(this);
  }
  // A request destroyed while its work waited in the queue never starts.
  if (!killed) {
    int result = zelm::guardCallback("libcurl", static_cast<int>(CURLE_OUT_OF_MEMORY), [this] { return Perform(); });
    // The last chunk of a body of known length waited for the end of the transfer: both reach the VM
    // thread with one wake-up.
    if (held_ && !killed && !zelm::guardCallback("libcurl", false, [this] { return PostChunk(std::move(held_)); }) &&
        !killed && result == CURLE_OK) {
      result = CURLE_WRITE_ERROR;
    }
    held_.reset();
    if (result != CURLE_OK) ww->MMechostr(2, "Curl error (%i) : %s\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
    if (!killed) {
      zelm::guardCallback("libcurl", 0, [&] {
        auto end = std::make_unique<CurlDataRecord>();
        end->headers = headers;
        end->code = result;
        return zelm::postRecord(eventNumber, serial_, std::move(end));
      });
    }
  }
  {
    std::lock_guard<std::mutex> lock(runningMutex);
    running.erase(this);
  }
  Ended();
}

void SCurl::Ended() {
  bool orphan;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    state_ = State::ENDED;
    orphan = orphaned_;
  }
  // Nothing of the request may be touched past this point unless it was handed over to us.
  if (orphan) delete this;
}

void SCurl::Destroy() {
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    kept.erase(this);
  }
  zelm::LiveObjects::instance().remove(serial_);
  killed = true;
  {
    std::lock_guard<std::mutex> lock(chunkMutex);
    chunkDrained.notify_all();
  }
  bool handOver;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    handOver = state_ == State::ASKED;
    orphaned_ = handOver;
  }
  if (!handOver) delete this;
}

void SCurl::StopAll() {
  std::lock_guard<std::mutex> lock(runningMutex);
  for (SCurl* r : running) {
    r->killed = true;
    std::lock_guard<std::mutex> chunkLock(r->chunkMutex);
    r->chunkDrained.notify_all();
  }
}

void SCurl::FreeAll() {
  std::set<SCurl*> left;
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    left.swap(kept);
  }
  for (SCurl* r : left) {
    zelm::LiveObjects::instance().remove(r->serial_);
    delete r;
  }
}

void SCurl::ChunkHandled() {
  std::lock_guard<std::mutex> lock(chunkMutex);
  pendingChunks--;
  chunkDrained.notify_one();
}

int SCurl::pendingChunkCount() {
  std::lock_guard<std::mutex> lock(chunkMutex);
  return pendingChunks;
}

// --- The transfer ---------------------------------------------------------------------------------

int SCurl::Perform() {
  headers.clear();
  received_ = 0;
  std::unique_ptr<CURL, EasyCleanup> easy(easyInit());
  if (!easy) return CURLE_FAILED_INIT;
  CURL* h = easy.get();
  easy_ = h;
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, USER_AGENT);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &SCurl::Write_data);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &SCurl::Write_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &SCurl::Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  // Without an upload entry the body is empty: libcurl's default reader is the program's stdin.
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &SCurlOption::payloadSource);
  curl_easy_setopt(h, CURLOPT_READDATA, &emptyBody);
  // Before the script's options, which may set other bounds.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, LOW_SPEED_BYTES);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, LOW_SPEED_TIME_S);

  std::unique_ptr<curl_mime, MimeFree> form;
  if (!formFields.empty()) {
    form.reset(curl_mime_init(h));
    if (!form) return CURLE_OUT_OF_MEMORY;
    for (const SFormField& f : formFields) {
      curl_mimepart* part = curl_mime_addpart(form.get());
      if (!part) return CURLE_OUT_OF_MEMORY;
      CURLcode k = curl_mime_name(part, f.name.c_str());
      if (k == CURLE_OK) {
        k = f.isFile ? curl_mime_filedata(part, f.value.c_str())
                     : curl_mime_data(part, f.value.data(), f.value.size());
      }
      if (k != CURLE_OK) return k;
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form.get());
  }

  std::vector<ListHolder> lists;
  const SCurlOption* body = nullptr;
  long long bodySize = -1;
  long verifyPeer = 1;
  long verifyHost = 2;
  long maxConnects = EASY_MAX_CONNECTS;
  bool ownAddresses = false;
  bool ownHostCache = false;
  for (SCurlOption& o : options) {
    const CURLoption option = static_cast<CURLoption>(o.option);
    switch (o.kind) {
      case CURL_KIND_NUMBER:
        if (curlIsLargeNumber(o.option)) {
          curl_easy_setopt(h, option, static_cast<curl_off_t>(o.number));
        } else {
          curl_easy_setopt(h, option, static_cast<long>(o.number));
        }
        if (o.option == CURLOPT_POSTFIELDSIZE || o.option == CURLOPT_POSTFIELDSIZE_LARGE) bodySize = o.number;
        if (o.option == CURLOPT_SSL_VERIFYPEER) verifyPeer = o.number;
        if (o.option == CURLOPT_SSL_VERIFYHOST) verifyHost = o.number;
        if (o.option == CURLOPT_MAXCONNECTS) maxConnects = o.number;
        ownHostCache |= o.option == CURLOPT_DNS_CACHE_TIMEOUT;
        break;
      case CURL_KIND_TEXT:
        // The stored text outlives the transfer, so libcurl may keep a pointer to it: a copied
        // body and a pointed-to one are the same thing here.
        if (o.option == CURLOPT_POSTFIELDS || o.option == CURLOPT_COPYPOSTFIELDS) {
          curl_easy_setopt(h, CURLOPT_POSTFIELDS, o.text.c_str());
          body = &o;
        } else {
          curl_easy_setopt(h, option, o.text.c_str());
        }
        break;
      case CURL_KIND_LIST:
        ownAddresses |= o.option == CURLOPT_RESOLVE;
        lists.push_back(makeList(o.list));
        curl_easy_setopt(h, option, lists.back().get());
        break;
      case CURL_KIND_DATA:
        if (o.option == CURLOPT_UPLOAD) {
          o.position = 0;
          curl_easy_setopt(h, CURLOPT_READDATA, &o);
          curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        }
        break;
    }
  }
  if (body) {
    // A size beyond the text would make libcurl read past it.
    long long size = static_cast<long long>(body->text.size());
    if (bodySize >= 0 && bodySize < size) size = bodySize;
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
  }
  CURLcode k = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, PROTOCOLS);
  if (k == CURLE_OK) k = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, REDIRECT_PROTOCOLS);
  if (k != CURLE_OK) return k;
  // Connections are kept for the thread's next requests; libcurl reuses one only for a request
  // whose host, port, proxy, TLS settings and connection-bound credentials match it. It does not
  // match on the addresses a RESOLVE list gives, so such a request neither takes nor leaves one.
  curl_easy_setopt(h, CURLOPT_SHARE, SCurlConnections::ofThisThread());
  if (ownAddresses) {
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  }
  if (verifyPeer == 0 || verifyHost == 0) ww->MMechostr(16, "CURL certificate verification turned off for this request\n");
  // A RESOLVE list stays in the host cache of the multi handle for good, and a cache time-out keeps
  // the names it resolved: such a request runs on a handle of its own, whose host cache goes with it.
  int result;
  if (ownAddresses || ownHostCache) {
    result = curl_easy_perform(h);
  } else {
    // The thread's multi handle keeps resolved names between requests: a request run on it looks
    // each name up afresh, as it would on a handle of its own.
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    result = SCurlConnections::perform(h, maxConnects);
  }
  // The handle goes first: the form and the lists must outlive its use of them.
  easy.reset();
  easy_ = nullptr;
  return result;
}

size_t SCurl::Write_data(char* bytes, size_t size, size_t count, void* request) {
  auto* r = static_cast<SCurl*>(request);
  return zelm::guardCallback("libcurl", size_t(0), [&]() -> size_t {
    const size_t n = size * count;
    if (r->killed) return 0;
    auto chunk = std::make_unique<CurlDataRecord>();
    chunk->data.assign(bytes, n);
    chunk->headers = r->headers;
    r->received_ += static_cast<curl_off_t>(n);
    // A held chunk that more data follows goes first, so that the chunks keep their order.
    if (r->held_ && !r->PostChunk(std::move(r->held_))) return 0;
    if (r->BodyComplete()) {
      r->held_ = std::move(chunk);
      return n;
    }
    return r->PostChunk(std::move(chunk)) ? n : 0;
  });
}

bool SCurl::PostChunk(std::unique_ptr<CurlDataRecord> chunk) {
  if (countChunks) {
    std::unique_lock<std::mutex> lock(chunkMutex);
    chunkDrained.wait(lock, [this] { return pendingChunks < MAX_PENDING_CHUNKS || killed; });
    if (killed) return false;
    pendingChunks++;
  }
  chunk->counted = countChunks;
  return zelm::postRecord(eventNumber, serial_, std::move(chunk)) == 0;
}

bool SCurl::BodyComplete() {
  curl_off_t length = -1;
  return curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0 &&
         received_ == length;
}

size_t SCurl::Write_header(char* bytes, size_t size, size_t count, void* request) {
  auto* r = static_cast<SCurl*>(request);
  return zelm::guardCallback("libcurl", size_t(0), [&]() -> size_t {
    r->headers.append(bytes, size * count);
    return size * count;
  });
}

// libcurl calls it at least once a second, also while it waits for a silent server: a synchronous
// transfer on the VM thread ends there when the program is asked to end.
int SCurl::Progress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<SCurl*>(request)->killed || zelm::machineClosing() ? 1 : 0;
}

size_t SCurlOption::payloadSource(char* buffer, size_t size, size_t count, void* entry) {
  auto* e = static_cast<SCurlOption*>(entry);
  size_t k = std::min(size * count, e->data.size() - e->position);
  memcpy(buffer, e->data.data() + e->position, k);
  e->position += k;
  return k;
}
