// One HTTP request of a script (SCurl): its URL, stored options, headers and form fields, and the
// libcurl transfer that streams the response to the VM thread as records. Made, set and destroyed
// by the natives on the VM thread; its transfer runs on a pool worker, or on the VM thread for a
// synchronous call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "curl_options.h"

// One stored option, applied by the transfer in the order the script set them.
struct SCurlOption {
  int option = 0;
  CurlOptionKind kind = CURL_KIND_NUMBER;
  int32_t number = 0;
  std::string text;
  std::vector<std::string> list;
  std::string data;     // an upload body, sent from `position` on
  size_t position = 0;

  // libcurl's read callback: hands out the upload body of the entry.
  static size_t payloadSource(char* buffer, size_t size, size_t count, void* entry);
};

struct SFormField {
  std::string name;
  std::string value;  // the content, or the path of the file to send
  bool isFile = false;
};

// What the transfer hands the VM thread: a body chunk (code -1) or the end (libcurl's result).
struct CurlDataRecord {
  std::string data;
  std::string headers;  // every header line received so far
  int code = -1;
  bool counted = false;  // a chunk that holds a place among the five the worker may run ahead
};

class SCurl {
 public:
  // Records the worker may post before it waits for the VM thread to handle one.
  static constexpr int MAX_PENDING_CHUNKS = 5;
  // What bounds a transfer whose script sets no bound of its own: the connection must be made within
  // 30 s, and a transfer that receives no byte for 60 s ends with code 28, so that silent servers
  // never hold the pool's workers for good.
  static constexpr long CONNECT_TIMEOUT_S = 30;
  static constexpr long LOW_SPEED_BYTES = 1;
  static constexpr long LOW_SPEED_TIME_S = 60;

  explicit SCurl(std::string url);
  SCurl(const SCurl&) = delete;
  SCurl& operator=(const SCurl&) = delete;

  // True when the URL has a non-empty host part.
  static bool CheckUrl(const std::string& url);
  // The live request of a serial (VM thread); null once it was destroyed.
  static SCurl* find(uint64_t serial);
  uint64_t serial() const { return serial_; }

  // Each stores the option when the option is on its kind's list, else logs and stores nothing.
  bool SetOption(int option, int32_t number);
  bool SetOption(int option, const std::string& text);
  bool SetOption(int option, const std::vector<std::string>& texts);
  bool SetOption(int option, const char* bytes, size_t size);
  void SetHeader(const std::vector<std::string>& lines);
  void AddFormField(const std::string& name, const std::string& value, bool isFile);

  // True once a transfer was asked for: the request no longer changes.
  bool busy() const { return state_ != State::CREATED; }
  // Starts the transfer on the pool (on this thread when the pool cannot take it).
  void CallAsync();
  // Runs the transfer on this thread; its records are handled after the caller returns.
  void CallSync();

  // The VM thread has handled a chunk record: the worker may post one more.
  void ChunkHandled();
  // Chunk records posted and not handled yet.
  int pendingChunkCount();
  // The object of the request is being destroyed (VM thread): stops the transfer and frees the
  // request now, or hands it to its running transfer, which frees it once libcurl has stopped. No
  // record of the request reaches a script afterwards.
  void Destroy();
  // Stops every running transfer; the plugin's unload calls it before it stops the pool.
  static void StopAll();
  // Frees every request whose object was not destroyed. The unload calls it once the pool has
  // stopped, when no transfer runs and the machine is about to go without destroying its objects.
  static void FreeAll();

  int eventNumber = -1;
  // Makes the easy handles; tests put a failing one here.
  static CURL* (*easyInit)();

 private:
  enum class State { CREATED, ASKED, ENDED };
  ~SCurl();

  void ExecSync(bool counted);
  int Perform();
  void Ended();
  bool PostChunk(std::unique_ptr<CurlDataRecord> chunk);
  bool BodyComplete();
  bool Kept(int option, CurlOptionKind kind);

  static size_t Write_data(char* bytes, size_t size, size_t count, void* request);
  static size_t Write_header(char* bytes, size_t size, size_t count, void* request);
  static int Progress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  std::mutex chunkMutex;
  std::condition_variable chunkDrained;
  int pendingChunks = 0;
  bool countChunks = false;
  std::string url;
  std::string headers;
  std::atomic<bool> killed{false};
  std::vector<SCurlOption> options;
  std::vector<SFormField> formFields;
  SCurlOption emptyBody;
  // The transfer's own: its handle, the body bytes written so far (libcurl writes no body of the
  // responses it follows or answers itself), and the last chunk of a body of known length, posted
  // with the end.
  CURL* easy_ = nullptr;
  curl_off_t received_ = 0;
  std::unique_ptr<CurlDataRecord> held_;

  // The hand-over between Destroy on the VM thread and the end of the transfer.
  std::mutex stateMutex;
  std::atomic<State> state_{State::CREATED};
  bool orphaned_ = false;
  uint64_t serial_ = 0;
};
