// The ObjZipArchive natives: archives made in a channel, filled, written and extracted on their
// worker, listed; the workers' results come back as object events whose handlers call the
// archive's reflexes. Rows of the base package table.
#include "base/zip_natives.h"

#include <sys/stat.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/zip_archive.h"
#include "objects.h"
#include "partitions.h"
#include "rights.h"

int OBJ_ZIPARCHIVE_ZELM = -1;
int OBJ_ZIPARCHIVE_ZELM_CB = -1;
int OBJ_UNZIPARCHIVE_ZELM_CB = -1;

namespace {

// Workers hand their results to the VM thread as events; the archive's address is the handle.
class EventSink : public SArchiveSink {
 public:
  void writeDone(SArchive* archive, int result) override {
    OBJpostEvent(OBJ_ZIPARCHIVE_ZELM_CB, reinterpret_cast<intptr_t>(archive), result);
  }
  void unzipStep(SArchive* archive, SArchiveRecord* record) override {
    OBJpostEvent(OBJ_UNZIPARCHIVE_ZELM_CB, reinterpret_cast<intptr_t>(archive), reinterpret_cast<intptr_t>(record));
  }
};

EventSink workerEvents;

// The archive held by an ObjZipArchive value: null for NIL and once it was destroyed.
SArchive* archiveOf(const Mmachine* m, int32_t value) {
  int32_t b = MBblock(m, value);
  if (b < 0 || MMtype(m, b) != TYPEBUF) return nullptr;
  return static_cast<SArchive*>(MMreadPointer(m, b));
}

// Logs `message`, replaces the arguments by NIL and reports `code`.
int refuse(Mmachine* m, int32_t nargs, int level, const char* message, int code, const char* function) {
  MMechostr(level, "%s", message);
  MBresult(m, nargs, NIL);
  return _scErrSet(m, code, __LINE__, __FILE__, function, 16, 0, 0);
}

// The names as a list in place of the two arguments; NIL for none.
int leaveNames(Mmachine* m, const std::vector<std::string>& names, const char* function) {
  if (names.empty()) {
    MBresult(m, 2, NIL);
    return MB_DONE(m, function);
  }
  int32_t pp = MMgetPP(m);
  for (const std::string& name : names) {
    if (Mpushstrblocn(m, name.data(), static_cast<int32_t>(name.size()))) {
      MMsetPP(m, pp);
      MBresult(m, 2, NIL);
      return MB_NOMEM(m, function);
    }
  }
  if (MMpush(m, NIL) || MBmakeList(m, static_cast<int32_t>(names.size()))) {
    MMsetPP(m, pp);
    MBresult(m, 2, NIL);
    return MB_NOMEM(m, function);
  }
  MBreplaceArgs(m, 2);
  return MB_DONE(m, function);
}

using Listing = std::vector<std::string> (SArchive::*)(const std::string&);

// The two listings share their checks; their messages differ by the native's name.
int listNames(Mmachine* m, Listing listing, const char* function, const char* nilMessage, const char* nullMessage) {
  int32_t value = MMget(m, 1);
  if (value == NIL) return refuse(m, 2, 16, nilMessage, MB_ERR_NIL, function);
  SArchive* archive = archiveOf(m, value);
  if (!archive) return refuse(m, 2, 16, nullMessage, MB_ERR_NIL, function);
  std::string prefix;
  MBreadStringToNul(m, MMget(m, 0), &prefix);
  return leaveNames(m, (archive->*listing)(prefix), function);
}

// Restores the stack a handler found when the reflex could not be called or failed.
int endHandler(Mmachine* m, int32_t pp, int k) {
  if (m->pp < pp) m->pp = pp;
  return k < 0 ? k : 0;
}

}  // namespace

void ZELMregisterZipArchive() {
  OBJ_ZIPARCHIVE_ZELM = OBJregister(2, 0, destroyZELMzipArchive, "ObjZipArchive");
  OBJ_ZIPARCHIVE_ZELM_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_ZIPARCHIVE_ZELM_CB, getZipArchiveCb);
  OBJ_UNZIPARCHIVE_ZELM_CB = OBJgetUserEvent();
  OBJdefEvent(OBJ_UNZIPARCHIVE_ZELM_CB, getUnZipArchiveCb);
}

int destroyZELMzipArchive(Mmachine* m, intptr_t, int32_t value) {
  // Waits for a running job, then writes the files added since the last write.
  delete static_cast<SArchive*>(MMtakePointer(m, value));
  return 0;
}

int getZipArchiveCb(Mmachine* m, intptr_t handle, intptr_t param) {
  if (!handle) return 0;
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, OBJ_ZIPARCHIVE_ZELM, handle, ZELM_OBJ_ZIPARCHIVE_ZELM_CB);
  if (k == 0) k = MMpush(m, ITOO(static_cast<int32_t>(param))) ? -1 : OBJcallreflex(m, 1);
  return endHandler(m, pp, k);
}

int getUnZipArchiveCb(Mmachine* m, intptr_t handle, intptr_t record) {
  std::unique_ptr<SArchiveRecord> owned(reinterpret_cast<SArchiveRecord*>(record));
  if (!handle || !owned) return 0;
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, OBJ_ZIPARCHIVE_ZELM, handle, ZELM_OBJ_UNZIPARCHIVE_ZELM_CB);
  if (k == 0) {
    const std::string& name = owned->name;
    bool pushed = Mpushstrblocn(m, name.data(), static_cast<int32_t>(name.size())) == 0 &&
                  MMpush(m, ITOO(owned->percent)) == 0;
    k = pushed ? OBJcallreflex(m, 2) : -1;
  }
  return endHandler(m, pp, k);
}

int ZELMCRzipArchive(Mmachine* m) {
  static const char FN[] = "ZELMCRzipArchive";
  std::string path;
  if (!MBreadName(m, MMget(m, 0), &path))
    return refuse(m, 2, 0, "\n_CRzipArchive error : file is nil...\n", MB_ERR_NIL, FN);
  if (MMget(m, 1) == NIL) return refuse(m, 2, 0, "\n_CRzipArchive error : channel is nil...\n", MB_ERR_NIL, FN);
  struct stat st;
  SArchive::OpenMode mode = stat(path.c_str(), &st) == 0 ? libzippp::ZipArchive::Write : libzippp::ZipArchive::New;
  SArchive* archive = new (std::nothrow) SArchive(path, mode, &workerEvents);
  if (!archive) {
    MBresult(m, 2, NIL);
    return MB_NOMEM(m, FN);
  }
  int32_t block = MMstorePointer(m, archive);
  if (block < 0) {
    delete archive;
    MBresult(m, 2, NIL);
    return _scErrSet(m, MB_ERR_MEMORY, __LINE__, __FILE__, FN, 2, 0, 0);
  }
  MMset(m, 0, PTOO(block));
  int k = OBJcreate(m, OBJ_ZIPARCHIVE_ZELM, reinterpret_cast<intptr_t>(archive), -1, 0);
  // A failed creation linked no record: nothing else will ever free the archive.
  if (k) delete archive;
  return k ? k : MB_DONE(m, FN);
}

int ZELMDSzipArchive(Mmachine* m) {
  return MBdestroyObject(m, OBJ_ZIPARCHIVE_ZELM, "_DSzipArchive", "ZELMDSzipArchive");
}

int ZELMADDzipArchiveFile(Mmachine* m) {
  static const char FN[] = "ZELMADDzipArchiveFile";
  int32_t value = MMget(m, 2);
  std::string file;
  std::string entry;
  if (value == NIL) return refuse(m, 3, 16, "\n_ADDzipArchiveFile error : object is nil...\n", MB_ERR_NIL, FN);
  if (!MBreadName(m, MMget(m, 1), &file))
    return refuse(m, 3, 16, "\n_ADDzipArchiveFile error : file is nil...\n", MB_ERR_NIL, FN);
  if (!MBreadName(m, MMget(m, 0), &entry))
    return refuse(m, 3, 16, "\n_ADDzipArchiveFile error : destination is nil...\n", MB_ERR_NIL, FN);
  SArchive* archive = archiveOf(m, value);
  if (!archive) return refuse(m, 3, 16, "\n_ADDzipArchiveFile error : obj is null...\n", MB_ERR_NIL, FN);
  if (!archive->AddFile(file, entry)) {
    MMechostr(16, "\n_ADDzipArchiveFile error : could not add the file %s to %s\n", file.c_str(), entry.c_str());
    MBresult(m, 3, NIL);
    return _scErrSet(m, MB_ERR_INVALID, __LINE__, __FILE__, FN, 16, 0, 0);
  }
  MBresult(m, 3, value);
  return MB_DONE(m, FN);
}

int ZELMWRITEzipArchive(Mmachine* m) {
  static const char FN[] = "ZELMWRITEzipArchive";
  int32_t value = MMget(m, 2);
  if (value == NIL) return refuse(m, 3, 16, "\n_WRITEzipArchive error : object is nil...\n", MB_ERR_NIL, FN);
  if (MMget(m, 1) == NIL) return refuse(m, 3, 0, "\n_WRITEzipArchive error : callback is nil...\n", MB_ERR_NIL, FN);
  SArchive* archive = archiveOf(m, value);
  if (!archive) return refuse(m, 3, 16, "\n_WRITEzipArchive error : obj is null...\n", MB_ERR_NIL, FN);
  int k = OBJaddreflex(m, OBJ_ZIPARCHIVE_ZELM, ZELM_OBJ_ZIPARCHIVE_ZELM_CB);
  if (k) return k;
  // A job already running, or an archive without handle, leaves the request unanswered.
  archive->WriteArchive();
  return MB_DONE(m, FN);
}

int ZELMEXTRACTzipArchive(Mmachine* m) {
  static const char FN[] = "ZELMEXTRACTzipArchive";
  int32_t value = MMget(m, 3);
  std::string destination;
  if (value == NIL) return refuse(m, 4, 16, "\nZELMEXTRACTzipArchive error : object is nil...\n", MB_ERR_NIL, FN);
  if (!MBreadName(m, MMget(m, 2), &destination))
    return refuse(m, 4, 16, "\nZELMEXTRACTzipArchive error : destination is nil...\n", MB_ERR_NIL, FN);
  if (MMget(m, 1) == NIL)
    return refuse(m, 4, 0, "\nZELMEXTRACTzipArchive error : callback is nil...\n", MB_ERR_NIL, FN);
  SArchive* archive = archiveOf(m, value);
  if (!archive) return refuse(m, 4, 16, "\nZELMEXTRACTzipArchive error : obj is null...\n", MB_ERR_NIL, FN);
  // The destination is a folder under the first writable partition, never outside it, and only
  // for a machine that may write there.
  char directory[SP_PATH_SIZE];
  if (!SChasRights(W_RIGHT) || !Firstpack ||
      SPaddfile2(Firstpack, destination.c_str(), static_cast<int>(destination.size()), directory) != 0)
    return refuse(m, 4, 16, "\nZELMEXTRACTzipArchive error : destination is not writable...\n", MB_ERR_INVALID, FN);
  // The reflex wants the object under the callback and its user value.
  MMset(m, 2, value);
  int k = OBJaddreflex(m, OBJ_ZIPARCHIVE_ZELM, ZELM_OBJ_UNZIPARCHIVE_ZELM_CB);
  if (k) return k;
  m->pp++;
  archive->UnzipArchive(directory);
  return MB_DONE(m, FN);
}

int ZELMLISTzipArchiveSubdir(Mmachine* m) {
  return listNames(m, &SArchive::ListOfSubDirs, "ZELMLISTzipArchiveSubdir",
                   "\nZELMLISTzipArchiveSubdir error : object is nil...\n",
                   "\nZELMLISTzipArchiveSubdir error : obj is null...\n");
}

int ZELMLISTzipArchiveFiles(Mmachine* m) {
  return listNames(m, &SArchive::ListOfFiles, "ZELMLISTzipArchiveFiles",
                   "\nZELMLISTzipArchiveFiles error : object is nil...\n",
                   "\nZELMLISTzipArchiveFiles error : obj is null...\n");
}
