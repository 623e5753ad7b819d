// The kit's calls (see nfd.h): one private session-bus connection per thread, the FileChooser's
// OpenFile and SaveFile calls, and the wait for the request's Response, which a cancel from
// another thread ends with Request.Close.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "nfd.h"
#include "portal_text.h"

// Shows file choosers through the desktop portal: a public dialog call fills a Request, and
// runChooser subscribes to the answer's signal, sends the D-Bus call and hands over to
// waitResponse, which yields the decoded paths. The bus connection, the cancel state and the last
// error text belong to one thread, so NFD_Init must come before a dialog on that same thread, and
// NFD_Quit must end the instance there. This struct is what another thread touches to cancel: the
// flag records the cancel, and the pipe wakes the poll that waits for the answer.
struct nfdcancel {
  int pipe[2] = {-1, -1};
  std::atomic<bool> cancelled{false};
};

namespace {

const char* const PORTAL_NAME = "org.freedesktop.portal.Desktop";
const char* const PORTAL_PATH = "/org/freedesktop/portal/desktop";
const char* const CHOOSER = "org.freedesktop.portal.FileChooser";
const char* const REQUEST = "org.freedesktop.portal.Request";
// The portal answers a call with its request's handle at once; only the user's answer takes long.
constexpr int CALL_TIMEOUT_MS = 25000;

// One thread's kit state. It has no destructor that releases anything: NFD_Quit and the failure
// paths of NFD_Init close the bus and the pipe by hand.
struct Instance {
  DBusConnection* bus = nullptr;
  nfdcancel cancel;
};

// A plain pointer, so a thread that ends without NFD_Quit does not release its instance.
thread_local Instance* current = nullptr;
thread_local std::string lastError;
// Shared by all threads, so that two dialogs of this process never get the same request token.
std::atomic<unsigned> tokens{0};

// Returns NFD_ERROR so that a caller can record the text and leave in one statement. A later
// failure on the thread replaces the text; a success or a cancel does not clear it.
nfdresult_t fail(const std::string& text) {
  lastError = text;
  return NFD_ERROR;
}

// Copies the message before dbus_error_free releases it, so `error` is reset and must not be read
// afterwards.
nfdresult_t failBus(const char* what, DBusError& error) {
  std::string text = std::string(what) + ": " + (error.message ? error.message : "unknown D-Bus error");
  dbus_error_free(&error);
  return fail(text);
}

// The session bus's address: the environment's, else the user's bus socket when it exists. An
// empty answer means no bus; an address that would autolaunch one counts as none.
std::string sessionAddress() {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) {
    std::string text = address;
    // An address may be a list separated by ";", so both the first item and later ones are
    // checked: "unix:path=/run/a;autolaunch:" is turned down as a whole, although its first item
    // would be usable.
    bool launches = text.compare(0, 11, "autolaunch:") == 0 || text.find(";autolaunch:") != std::string::npos;
    return launches ? "" : text;
  }
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  // With XDG_RUNTIME_DIR=/run/user/1000 the answer is "unix:path=/run/user/1000/bus", given only
  // when a socket really is there.
  std::string socket = std::string(runtime) + "/bus";
  struct stat info;
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return "unix:path=" + socket;
}

// A message whose reference this frame owns.
struct Message {
  // May be null when libdbus could not create the message or a call got no reply; callers test it
  // before use. Copying is deleted because two owners would drop the same reference twice.
  DBusMessage* m;
  explicit Message(DBusMessage* message) : m(message) {}
  ~Message() {
    if (m) dbus_message_unref(m);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
};

// Adds one entry {key: variant} to an open a{sv}; `fill` writes the variant's value.
template <typename Fill>
bool addOption(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
  DBusMessageIter entry, variant;
  // The steps run in order and stop at the first that fails. The variant must be closed before the
  // entry that holds it. A false result leaves the message half built, so the caller has to
  // discard it.
  return dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant) && fill(&variant) &&
         dbus_message_iter_close_container(&entry, &variant) && dbus_message_iter_close_container(dict, &entry);
}

bool addString(DBusMessageIter* dict, const char* key, const std::string& value) {
  return addOption(dict, key, "s", [&](DBusMessageIter* v) -> bool {
    // libdbus takes the address of the char pointer, not the pointer itself, hence the named
    // variable.
    const char* text = value.c_str();
    return dbus_message_iter_append_basic(v, DBUS_TYPE_STRING, &text);
  });
}

bool addBool(DBusMessageIter* dict, const char* key, bool value) {
  return addOption(dict, key, "b", [&](DBusMessageIter* v) -> bool {
    // D-Bus booleans are 32 bits wide, so the address of a C++ bool would make libdbus read past
    // it.
    dbus_bool_t b = value;
    return dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &b);
  });
}

// The portal takes folders as bytes that end with their NUL.
bool addBytes(DBusMessageIter* dict, const char* key, const std::string& value) {
  return addOption(dict, key, "ay", [&](DBusMessageIter* v) -> bool {
    DBusMessageIter bytes;
    const char* data = value.c_str();
    // One more than the length, for the NUL: "/tmp" is sent as 5 bytes.
    int size = static_cast<int>(value.size() + 1);
    return dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "y", &bytes) &&
           dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, size) &&
           dbus_message_iter_close_container(v, &bytes);
  });
}

// filters: a(sa(us)), one (name, [(0, glob)...]) per item that has a pattern.
bool addFilters(DBusMessageIter* dict, const nfdu8filteritem_t* items, nfdfiltersize_t count) {
  return addOption(dict, "filters", "a(sa(us))", [&](DBusMessageIter* v) -> bool {
    DBusMessageIter list;
    if (!dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list)) return false;
    for (nfdfiltersize_t i = 0; i < count; i++) {
      std::vector<std::string> patterns = nfdportal::filterPatterns(items[i].extensions ? items[i].extensions : "");
      // An item without a pattern is left out entirely instead of being sent with an empty list.
      // Null extensions count as none.
      if (patterns.empty()) continue;
      DBusMessageIter item, globs;
      const char* name = items[i].name ? items[i].name : "";
      if (!dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item) ||
          !dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &name) ||
          !dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "(us)", &globs))
        return false;
      for (const std::string& pattern : patterns) {
        DBusMessageIter glob;
        dbus_uint32_t kind = 0;
        const char* text = pattern.c_str();
        if (!dbus_message_iter_open_container(&globs, DBUS_TYPE_STRUCT, nullptr, &glob) ||
            !dbus_message_iter_append_basic(&glob, DBUS_TYPE_UINT32, &kind) ||
            !dbus_message_iter_append_basic(&glob, DBUS_TYPE_STRING, &text) ||
            !dbus_message_iter_close_container(&globs, &glob))
          return false;
      }
      if (!dbus_message_iter_close_container(&item, &globs) || !dbus_message_iter_close_container(&list, &item))
        return false;
    }
    return dbus_message_iter_close_container(v, &list);
  });
}

// Tells buildCall whether the filters option is worth sending. A null list answers false whatever
// the count says, which also keeps addFilters from being called with a null list.
bool hasPatterns(const nfdu8filteritem_t* items, nfdfiltersize_t count) {
  for (nfdfiltersize_t i = 0; items && i < count; i++) {
    if (!nfdportal::filterPatterns(items[i].extensions ? items[i].extensions : "").empty()) return true;
  }
  return false;
}

// What one chooser call asks for.
struct Request {
  Request(const char* m, const char* t) : method(m), title(t) {}
  const char* method;  // "OpenFile" or "SaveFile"
  const char* title;
  bool multiple = false, directory = false, save = false;
  const nfdu8filteritem_t* filters = nullptr;
  nfdfiltersize_t filterCount = 0;
  std::string folder, name;
  nfdwindowhandle_t parent{};
};

// Asks the portal for the FileChooser's version, which buildCall needs to decide on the start
// folder. As the first call of each dialog, it is also where an absent portal is noticed.
// `version` is written only when the result is NFD_OKAY.
nfdresult_t readVersion(DBusConnection* bus, dbus_uint32_t& version) {
  Message call(dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, DBUS_INTERFACE_PROPERTIES, "Get"));
  const char* interface = CHOOSER;
  const char* property = "version";
  if (!call.m || !dbus_message_append_args(call.m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                           DBUS_TYPE_INVALID))
    return fail("out of memory");
  DBusError error;
  dbus_error_init(&error);
  Message reply(dbus_connection_send_with_reply_and_block(bus, call.m, CALL_TIMEOUT_MS, &error));
  if (!reply.m) return failBus("the desktop portal's FileChooser is not available", error);
  DBusMessageIter it, variant;
  // Properties.Get wraps its value in a variant, so the number sits one level down; both types are
  // checked before the value is read.
  if (!dbus_message_iter_init(reply.m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
    return fail("the FileChooser's version is no variant");
  dbus_message_iter_recurse(&it, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) return fail("the FileChooser's version is no number");
  dbus_message_iter_get_basic(&variant, &version);
  return NFD_OKAY;
}

// The path in the rule limits the subscription to one request, so answers to other dialogs are not
// asked for.
std::string responseRule(const std::string& path) {
  return "type='signal',interface='" + std::string(REQUEST) + "',member='Response',path='" + path + "'";
}

// Adds or removes the match rule for one request. Passing an error makes libdbus wait for the
// bus's reply, so once an add returns true the rule is in force. On failure the error text is
// already set.
bool subscribe(DBusConnection* bus, const std::string& path, bool add) {
  DBusError error;
  dbus_error_init(&error);
  std::string rule = responseRule(path);
  if (add) {
    dbus_bus_add_match(bus, rule.c_str(), &error);
  } else {
    dbus_bus_remove_match(bus, rule.c_str(), &error);
  }
  bool ok = !dbus_error_is_set(&error);
  if (!ok) failBus("subscribing to the portal's answer failed", error);
  return ok;
}

// Builds the message in the order that the method's signature demands: parent window, title, then
// the options. The caller owns the result and deletes it; null means that some part could not be
// built.
Message* buildCall(const Request& r, const std::string& token, dbus_uint32_t version) {
  DBusMessage* call = dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, CHOOSER, r.method);
  if (!call) return nullptr;
  auto* message = new Message(call);
  std::string parent =
      r.parent.type == NFD_WINDOW_HANDLE_TYPE_X11 ? nfdportal::parentText(reinterpret_cast<uintptr_t>(r.parent.handle)) : "";
  const char* parentText = parent.c_str();
  DBusMessageIter args, dict;
  dbus_message_iter_init_append(call, &args);
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parentText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &r.title) &&
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict) &&
            addString(&dict, "handle_token", token) && addBool(&dict, "modal", true);
  // "multiple" and "directory" are options for opening, so a save call leaves them out.
  // "directory" is sent only when it is true.
  if (ok && !r.save) ok = addBool(&dict, "multiple", r.multiple) && (!r.directory || addBool(&dict, "directory", true));
  if (ok && hasPatterns(r.filters, r.filterCount)) ok = addFilters(&dict, r.filters, r.filterCount);
  // Sent on each save, even when the name is empty.
  if (ok && r.save) ok = addString(&dict, "current_name", r.name);
  // Before version 4 the portal takes no start folder for opening.
  if (ok && !r.folder.empty() && (r.save || version >= 4)) ok = addBytes(&dict, "current_folder", r.folder);
  ok = ok && dbus_message_iter_close_container(&args, &dict);
  if (!ok) {
    delete message;
    return nullptr;
  }
  return message;
}

// The uris of a Response's results, decoded; false (with the error) when one is no file URI.
nfdresult_t readUris(DBusMessageIter* results, std::vector<std::string>& paths) {
  bool found = false;
  for (; dbus_message_iter_get_arg_type(results) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(results)) {
    DBusMessageIter entry, variant, list;
    dbus_message_iter_recurse(results, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key;
    dbus_message_iter_get_basic(&entry, &key);
    // The step to the next element moves from the key to its value, and must come before the value
    // is entered below.
    if (strcmp(key, "uris") != 0 || !dbus_message_iter_next(&entry)) continue;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return fail("the portal's uris are no list");
    found = true;
    for (dbus_message_iter_recurse(&variant, &list); dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING;
         dbus_message_iter_next(&list)) {
      const char* uri;
      dbus_message_iter_get_basic(&list, &uri);
      std::string path;
      if (!nfdportal::decodeFileUri(uri, path)) return fail(std::string("the portal answered no local file: ") + uri);
      paths.push_back(path);
    }
  }
  if (!found || paths.empty()) return fail("the portal answered no uris");
  return NFD_OKAY;
}

// The answer a Response carries: 0 success with its uris, 1 cancelled, anything else an error.
nfdresult_t readResponse(DBusMessage* message, std::vector<std::string>& paths) {
  DBusMessageIter it, results;
  dbus_uint32_t response = 2;
  if (!dbus_message_iter_init(message, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32)
    return fail("the portal's answer is malformed");
  dbus_message_iter_get_basic(&it, &response);
  // Decided before the results are looked at, so a cancelled answer needs none.
  if (response == 1) return NFD_CANCEL;
  if (response != 0) return fail("the portal reported an error");
  if (!dbus_message_iter_next(&it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
    return fail("the portal answered no results");
  dbus_message_iter_recurse(&it, &results);
  return readUris(&results, paths);
}

// Asks the portal to take the dialog down. No reply is wanted and a failure is not reported, since
// the caller answers NFD_CANCEL in either case.
void closeRequest(DBusConnection* bus, const std::string& path) {
  Message call(dbus_message_new_method_call(PORTAL_NAME, path.c_str(), REQUEST, "Close"));
  if (!call.m) return;
  dbus_message_set_no_reply(call.m, TRUE);
  dbus_connection_send(bus, call.m, nullptr);
  // Sending only queues the message, and the caller stops serving the connection after this, so it
  // has to be pushed out here.
  dbus_connection_flush(bus);
}

// Waits for the Response on `path`, the bus going away or a cancel; never by spinning.
nfdresult_t waitResponse(Instance& in, const std::string& path, std::vector<std::string>& paths) {
  int busFd = -1;
  if (!dbus_connection_get_unix_fd(in.bus, &busFd)) return fail("the session bus connection has no socket");
  for (;;) {
    // The queue is emptied before the poll because the Response may have been read off the socket
    // already, while runChooser was blocking for the call's reply. The socket would then stay
    // silent and a poll would wait forever. Messages that are not this request's answer are
    // dropped.
    while (DBusMessage* raw = dbus_connection_pop_message(in.bus)) {
      Message message(raw);
      if (dbus_message_is_signal(raw, REQUEST, "Response") && dbus_message_has_path(raw, path.c_str()))
        return readResponse(raw, paths);
    }
    // Checked after the queue, so that an answer which arrived before the connection broke still
    // counts.
    if (!dbus_connection_get_is_connected(in.bus)) return fail("the session bus went away");
    // An answer that is already queued wins over a cancel that comes at the same moment.
    if (in.cancel.cancelled) {
      closeRequest(in.bus, path);
      return NFD_CANCEL;
    }
    // Two things can end the wait: traffic on the bus or a byte in the cancel pipe. There is no
    // timeout, as the user may take as long as they like.
    pollfd fds[2] = {{busFd, POLLIN, 0}, {in.cancel.pipe[0], POLLIN, 0}};
    // A signal handler may interrupt the poll; going round again rechecks the queue and the flag.
    if (poll(fds, 2, -1) < 0) continue;
    // Moves the bytes that are there into libdbus's queue without blocking; the next round takes
    // the messages out.
    if (fds[0].revents) dbus_connection_read_write(in.bus, 0);
  }
}

// Runs one dialog from start to end on the calling thread and blocks until it is answered,
// cancelled or fails. After the subscription is made, the early exits have to take it back, or the
// rules would pile up on the connection.
nfdresult_t runChooser(const Request& r, std::vector<std::string>& paths) {
  Instance* in = current;
  if (!in) return fail("NFD_Init was not called on this thread");
  if (in->cancel.cancelled) return NFD_CANCEL;
  dbus_uint32_t version = 0;
  if (readVersion(in->bus, version) != NFD_OKAY) return NFD_ERROR;
  // In process 4242 the first dialog gets "zelm4242_1" and the second "zelm4242_2".
  std::string token = "zelm" + std::to_string(getpid()) + "_" + std::to_string(++tokens);
  const char* unique = dbus_bus_get_unique_name(in->bus);
  // The path is worked out from our bus name and the token before the portal has answered, which
  // is what makes the early subscription possible.
  std::string path = nfdportal::requestPath(unique ? unique : "", token);
  // Subscribed before the call, so that an answer sent before the call's reply is not lost.
  if (!subscribe(in->bus, path, true)) return NFD_ERROR;
  Message* call = buildCall(r, token, version);
  if (!call) {
    subscribe(in->bus, path, false);
    return fail("out of memory");
  }
  DBusError error;
  dbus_error_init(&error);
  // Waits only for the request's handle. Signals that arrive meanwhile stay in the connection's
  // queue for waitResponse.
  Message reply(dbus_connection_send_with_reply_and_block(in->bus, call->m, CALL_TIMEOUT_MS, &error));
  delete call;
  if (!reply.m) {
    // Unsubscribing comes first because it may set an error text of its own; the text of the
    // failed call should be the one that remains.
    subscribe(in->bus, path, false);
    return failBus("the FileChooser call failed", error);
  }
  // Points into the reply, which lives until this function returns; `path` takes a copy when the
  // two differ.
  const char* handle = nullptr;
  if (!dbus_message_get_args(reply.m, &error, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID)) {
    subscribe(in->bus, path, false);
    return failBus("the FileChooser answered no request", error);
  }
  // Older portals choose the request's path themselves.
  if (path != handle) {
    // The rule for the guessed path is of no use any more, so it is swapped for one on the path
    // that the portal named.
    subscribe(in->bus, path, false);
    path = handle;
    if (!subscribe(in->bus, path, true)) return NFD_ERROR;
  }
  nfdresult_t result = waitResponse(*in, path, paths);
  // Skipped on a dead connection, where removing the rule would fail and replace the text that
  // waitResponse has set.
  if (dbus_connection_get_is_connected(in->bus)) subscribe(in->bus, path, false);
  return result;
}

std::string textOr(const char* text) { return text ? text : ""; }

// Passes errors and cancels through and leaves `out` alone for them. On NFD_OKAY there is at least
// one path, so taking the first is valid. The copy comes from strdup to match the free in
// NFD_FreePathU8.
nfdresult_t singlePath(nfdresult_t result, const std::vector<std::string>& paths, nfdu8char_t** out) {
  if (result != NFD_OKAY) return result;
  *out = strdup(paths.front().c_str());
  return *out ? NFD_OKAY : fail("out of memory");
}

bool checkVersion(size_t version) { return version == NFD_INTERFACE_VERSION; }

// What the opaque nfdpathset_t pointer really points to.
struct PathSet {
  std::vector<std::string> paths;
};

}  // namespace

extern "C" {

nfdresult_t NFD_Init(void) {
  // A second call on the same thread keeps the existing instance. Calls are not counted, so a
  // single NFD_Quit ends it.
  if (current) return NFD_OKAY;
  static std::once_flag threads;
  // libdbus needs its locking set up before several threads use it, and once per process is
  // enough.
  std::call_once(threads, [] { dbus_threads_init_default(); });
  std::string address = sessionAddress();
  if (address.empty()) return fail("no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is unset)");
  DBusError error;
  dbus_error_init(&error);
  // A private connection is shared with nobody, so popping and dropping messages in waitResponse
  // cannot take them from other users of the bus in this process.
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  if (!bus) return failBus("the session bus cannot be reached", error);
  // Losing the bus must not end the process; waitResponse reports it as an error instead.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  // Registering gives the connection its unique name, from which runChooser derives the request's
  // path.
  if (!dbus_bus_register(bus, &error)) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return failBus("the session bus refused us", error);
  }
  auto* in = new Instance;
  // Non-blocking, so that NFD_Cancel never hangs on a full pipe; close-on-exec, so that child
  // programs do not inherit the ends.
  if (pipe2(in->cancel.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    delete in;
    return fail("no pipe for cancelling");
  }
  in->bus = bus;
  // Set last, so a failed start leaves the thread without an instance and NFD_Init can be tried
  // again.
  current = in;
  return NFD_OKAY;
}

void NFD_Quit(void) {
  Instance* in = current;
  if (!in) return;
  current = nullptr;
  // A private connection has to be closed explicitly before its last reference is dropped.
  dbus_connection_close(in->bus);
  dbus_connection_unref(in->bus);
  close(in->cancel.pipe[0]);
  close(in->cancel.pipe[1]);
  // Ends the life of the cancel handle too, as it points into this instance.
  delete in;
}

nfdresult_t NFD_OpenDialogU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdopendialogu8args_t* args) {
  if (!checkVersion(version) || !outPath || !args) return fail("bad arguments");
  Request r("OpenFile", "Open File");
  r.filters = args->filterList;
  r.filterCount = args->filterCount;
  r.folder = textOr(args->defaultPath);
  r.parent = args->parentWindow;
  std::vector<std::string> paths;
  return singlePath(runChooser(r, paths), paths, outPath);
}

nfdresult_t NFD_OpenDialogMultipleU8_With_Impl(size_t version, const nfdpathset_t** outPaths,
                                               const nfdopendialogu8args_t* args) {
  if (!checkVersion(version) || !outPaths || !args) return fail("bad arguments");
  Request r("OpenFile", "Open File");
  r.multiple = true;
  r.filters = args->filterList;
  r.filterCount = args->filterCount;
  r.folder = textOr(args->defaultPath);
  r.parent = args->parentWindow;
  // The set is filled in place and handed over only on NFD_OKAY; otherwise it is deleted here and
  // `outPaths` stays untouched.
  auto set = new PathSet;
  nfdresult_t result = runChooser(r, set->paths);
  if (result != NFD_OKAY) {
    delete set;
    return result;
  }
  *outPaths = set;
  return NFD_OKAY;
}

nfdresult_t NFD_SaveDialogU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdsavedialogu8args_t* args) {
  if (!checkVersion(version) || !outPath || !args) return fail("bad arguments");
  Request r("SaveFile", "Save File");
  r.save = true;
  r.filters = args->filterList;
  r.filterCount = args->filterCount;
  r.folder = textOr(args->defaultPath);
  r.name = textOr(args->defaultName);
  r.parent = args->parentWindow;
  std::vector<std::string> paths;
  return singlePath(runChooser(r, paths), paths, outPath);
}

nfdresult_t NFD_PickFolderU8_With_Impl(size_t version, nfdu8char_t** outPath, const nfdpickfolderu8args_t* args) {
  if (!checkVersion(version) || !outPath || !args) return fail("bad arguments");
  // Choosing a folder is an OpenFile call with the directory option; it takes no filters.
  Request r("OpenFile", "Select Folder");
  r.directory = true;
  r.folder = textOr(args->defaultPath);
  r.parent = args->parentWindow;
  std::vector<std::string> paths;
  return singlePath(runChooser(r, paths), paths, outPath);
}

nfdresult_t NFD_PathSet_GetCount(const nfdpathset_t* pathSet, nfdpathsetsize_t* count) {
  if (!pathSet || !count) return fail("bad arguments");
  *count = static_cast<const PathSet*>(pathSet)->paths.size();
  return NFD_OKAY;
}

// Hands out a copy that the caller frees and that stays valid after the set is gone. With 3 paths
// the indexes 0 to 2 are valid, and 3 is an error.
nfdresult_t NFD_PathSet_GetPathU8(const nfdpathset_t* pathSet, nfdpathsetsize_t index, nfdu8char_t** outPath) {
  if (!pathSet || !outPath) return fail("bad arguments");
  const auto& paths = static_cast<const PathSet*>(pathSet)->paths;
  if (index >= paths.size()) return fail("no path of that index");
  *outPath = strdup(paths[index].c_str());
  return *outPath ? NFD_OKAY : fail("out of memory");
}

void NFD_PathSet_FreePathU8(const nfdu8char_t* path) { free(const_cast<nfdu8char_t*>(path)); }
void NFD_PathSet_Free(const nfdpathset_t* pathSet) { delete static_cast<const PathSet*>(pathSet); }
void NFD_FreePathU8(nfdu8char_t* path) { free(path); }

// The pointer leads into this thread's own text, so it holds only until the next failure on the
// thread; copy it to keep it longer.
const char* NFD_GetError(void) { return lastError.empty() ? nullptr : lastError.c_str(); }

// Must be called on the dialog's own thread, which then passes the handle to whoever may cancel.
nfdcancel_t* NFD_GetCancelHandle(void) { return current ? &current->cancel : nullptr; }

void NFD_Cancel(nfdcancel_t* handle) {
  if (!handle) return;
  // The flag is set before the byte is written, so a dialog that the pipe wakes is sure to see it.
  handle->cancelled = true;
  char byte = 1;
  // A full pipe is already readable: the waiting dialog wakes either way.
  (void)!write(handle->pipe[1], &byte, 1);
}
}
