// The HTTP request plugin's entry: load and unload, the destroy callback of request objects, and
// the handlers that turn a transfer's records into calls of the script's callback (VM thread).
#include "curl_plugin.h"

#include <curl/curl.h>

#include "curl_connections.h"
#include "curl_request.h"
#include "curl_service.h"
#include "posted_records.h"
#include "value_builders.h"

int OBJCURLZELM = -1;
int CURL_DATA_CB = -1;
int CURL_DATA2_CB = -1;

namespace {

// What a record asks of the request when no callback takes it: a chunk is handed back, the end
// destroys the object and its request.
void settle(Mmachine* m, SCurl* request, const CurlDataRecord& record) {
  if (record.code != -1) {
    ww->OBJdelTH(m, OBJCURLZELM, reinterpret_cast<intptr_t>(request));
  } else if (record.counted) {
    request->ChunkHandled();
  }
}

int handleRecord(Mmachine* m, intptr_t serial, intptr_t posted, int slot, bool withHeaders) {
  auto record = zelm::takeRecord<CurlDataRecord>(posted);
  SCurl* request = SCurl::find(static_cast<uint64_t>(serial));
  const intptr_t handle = reinterpret_cast<intptr_t>(request);
  int k = request ? ww->OBJbeginreflex(m, OBJCURLZELM, handle, slot) : 1;
  if (k != 0) {
    ww->MMechostr(16, "ObjCurl callback not found\n");
    if (k != 1) settle(m, request, *record);
    return 0;
  }
  const bool chunk = record->code == -1;
  if (zelm::pushString(m, record->data) || (withHeaders && zelm::pushString(m, record->headers)) ||
      ww->MMpush(m, ITOO(record->code))) {
    settle(m, request, *record);
    return -1;
  }
  // The end destroys the object before the callback runs: natives given it from there answer NIL.
  if (!chunk) ww->OBJdelTH(m, OBJCURLZELM, handle);
  int r = ww->OBJcallreflex(m, withHeaders ? 3 : 2);
  // The callback may have destroyed the request.
  if (chunk && record->counted && SCurl::find(static_cast<uint64_t>(serial)) == request) request->ChunkHandled();
  return r;
}

}  // namespace

int getCURLDataCb(Mmachine* m, intptr_t serial, intptr_t record) {
  return handleRecord(m, serial, record, ZELM_CURL_DATA_CB, false);
}

int getCURLData2Cb(Mmachine* m, intptr_t serial, intptr_t record) {
  return handleRecord(m, serial, record, ZELM_CURL_DATA2_CB, true);
}

int destroyCurlObj(Mmachine* m, intptr_t, int32_t value) {
  if (SCurl* request = zelm::objectOf<SCurl>(m, value)) {
    request->Destroy();
    zelm::clearPointer(m, value);
  }
  ww->MMechostr(16, "ObjCURL destroyed.\n");
  return 0;
}

int LoadCurl(Mmachine* m) {
  curl_global_init(CURL_GLOBAL_SSL);
  SService::GetInstance();
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Loading CURL Support\n");
  OBJCURLZELM = ww->OBJregister(2, 1, destroyCurlObj, "OBJCURLZELM");
  const CurlPackage& p = curlPackage();
  int k = ww->PKhardpak(m, "mCURL.pkg-1.0", CURL_PACKAGE_ROWS, p.names, p.values, p.kinds, p.types);
  CURL_DATA_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(CURL_DATA_CB, getCURLDataCb);
  CURL_DATA2_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(CURL_DATA2_CB, getCURLData2Cb);
  ww->MMechostr(16, " > Successfully Loaded\n\n");
  return k;
}

int CloseCurl() {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Unloading CURL Support\n");
  // A transfer waiting for the VM thread would keep the pool from ever joining.
  SCurl::StopAll();
  SService::Kill();
  SCurl::FreeAll();
  // The workers closed their connections as they ended; the VM thread's synchronous ones are left.
  SCurlConnections::releaseThisThread();
  curl_global_cleanup();
  ww->MMechostr(16, " > Successfully unloaded\n\n");
  return 0;
}

int ZelmScurlLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  return LoadCurl(m);
}

int ZelmScurlUnloadPlugin() { return CloseCurl(); }
