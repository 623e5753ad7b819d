// The partition table and list, virtual name resolution for reading and writing, the user-folder
// tags and the file helpers. Everything runs on the VM thread (or the main thread before it starts).
#include "partitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "compiler/numbers.h"
#include "log.h"
#include "paths.h"
#include "signatures.h"

// Head of the list that lookups normally walk. With two or more records built it is the second
// one, and Cachepack is the first, whose next leads here. With a single record both point to it,
// which is the state inCacheMode() tests. The records belong to builtRecords, so these pointers
// are dead once that is released.
Packdir* Firstpack = nullptr;
Packdir* Cachepack = nullptr;
// Parallel arrays of what has been registered, valid for indices below ipart. They are just the
// input: no directory is touched until SPinitpack builds records from them.
std::string namepart[SP_MAX_PARTITIONS];
std::string parampart[SP_MAX_PARTITIONS];
int typepart[SP_MAX_PARTITIONS];
int ipart = 0;
char cookies[SP_COOKIE_SIZE];

// Every record of the current build, so that a rebuild or the final release frees them all even
// after the list was reordered.
static std::vector<Packdir*> builtRecords;

// The null test keeps an empty list, where both pointers are null and equal, from counting as
// cache mode.
static bool inCacheMode() { return Firstpack && Firstpack == Cachepack; }

// strchr also finds the terminator, so a zero byte counts as special here; callers that treat the
// end of a name differently test for zero first. Bytes above 127 are ordinary, so names in UTF-8
// pass.
static bool isSpecial(unsigned char c) { return (c >= 1 && c <= 31) || strchr("\"#<>?|*", c) != nullptr; }

// Changes ASCII letters alone and ignores the locale, so the bytes of multi-byte characters stay
// intact and the length does not change.
static void lowercase(char* text) {
  for (; *text; text++) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

// Copies "first" + "second" into out (size bytes); false when it would not fit.
static bool joinInto(char* out, size_t size, const char* first, const char* second) {
  // snprintf returns the length the full text needs, without the terminator. A result equal to
  // size therefore means the last character was cut off, hence the strict comparison.
  int n = snprintf(out, size, "%s%s", first, second);
  return n >= 0 && static_cast<size_t>(n) < size;
}

// --- Registration and the list -------------------------------------------------------------------

int SPregistPart(const char* directory, const char* capacity, int kind) {
  // With the table full the registration is dropped, and the answer is 0 as for one that was
  // stored.
  if (ipart >= SP_MAX_PARTITIONS) return 0;
  namepart[ipart] = directory ? directory : "";
  parampart[ipart] = capacity ? capacity : "";
  typepart[ipart] = kind;
  ipart++;
  return 0;
}

// Lowers the count alone: records already built stay in the list until the next rebuild, and the
// next registration overwrites the slot.
int SPunRegistPart() {
  if (ipart > 0) ipart--;
  return 0;
}

// The record comes zeroed and is owned by builtRecords. Freeing one directly would leave its
// pointer there to be freed again, so single records go through releaseRecord.
Packdir* SPallocpackdir() {
  auto* record = static_cast<Packdir*>(calloc(1, sizeof(Packdir)));
  if (record) builtRecords.push_back(record);
  return record;
}

static void releaseRecord(Packdir* record) {
  builtRecords.erase(std::remove(builtRecords.begin(), builtRecords.end(), record), builtRecords.end());
  free(record);
}

// Leaves Firstpack and Cachepack pointing at freed memory; both callers set them again before they
// return.
static void releaseAllRecords() {
  for (Packdir* record : builtRecords) free(record);
  builtRecords.clear();
}

// Paths under the temporary base get the stricter private creation, whose code is passed on.
// Elsewhere the outcome is judged by looking for the directory afterwards, since
// SPcheckdirandcreate does not report a failed mkdir.
static int makeLocalPartitionDir(const char* path) {
  if (PTisUnderTempBase(path)) return PTmakePrivateDirs(path);
  SPcheckdirandcreate(path);
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

// Builds one record without linking it; SPinitpack does that. Null means the path did not fit,
// memory ran out or the private directory was refused, and by then the record has been released.
Packdir* SPcreatedir(const char* directory, const char* capacity, int kind, Packdir*) {
  Packdir* record = SPallocpackdir();
  if (!record) return nullptr;
  record->kind = kind;
  bool fits = joinInto(record->name, sizeof record->name, directory, "");
  if (directory[0] == '.' && (directory[1] == '/' || directory[1] == '\\')) {
    // Skipping just the dot keeps the separator: "./data" with the base "/opt/app" gives
    // "/opt/app/data", and the step below adds the closing slash.
    const char* base = kind == 0 ? cachepath : kind == 1 ? mydcmtspath : execpath;
    fits = fits && joinInto(record->path, sizeof record->path, base, directory + 1);
  } else {
    fits = fits && joinInto(record->path, sizeof record->path, directory, "");
  }
  size_t n = strlen(record->path);
  // Names are appended directly to the path, so it has to end in a separator. The copy of two
  // bytes brings the terminator along, which is why n + 1 must still be below the size.
  if (fits && (n == 0 || (record->path[n - 1] != '/' && record->path[n - 1] != '\\'))) {
    fits = n + 1 < sizeof record->path;
    if (fits) memcpy(record->path + n, "/", 2);
  }
  if (!fits) {
    MMechostr(2, "Partition directory too long : %s\n", directory);
    releaseRecord(record);
    return nullptr;
  }
  // Kinds 0 and 1 have their directory created; for other kinds the path is taken as it is. A
  // result of -1 is logged and the record is kept.
  int made = kind == 0 || kind == 1 ? makeLocalPartitionDir(record->path) : 0;
  if (made != 0) MMechostr(2, "Local partition directory creation failed : %s\n", record->path);
  // A private root that is a link or someone else's directory would hand our files to another user.
  if (made == -2) {
    releaseRecord(record);
    return nullptr;
  }
  if (!capacity || !*capacity) {
    record->capacity = -1;
    MMechostr(8, "partition %s - Capacity: Read only\n", record->path);
  } else {
    // The value read stands even when other bytes follow the digits.
    int32_t megabytes;
    a2i(capacity, &megabytes);
    // Megabytes become bytes: "64" gives 64 << 20 = 67108864. The low 20 bits are zero, so a
    // written capacity cannot come out as -1, the mark for read only; 0 stands for unlimited.
    record->capacity = static_cast<int>(static_cast<uint32_t>(megabytes) << 20);
    if (record->capacity == 0) {
      MMechostr(8, "partition %s - Capacity : Unlimited size\n", record->path);
    } else {
      MMechostr(8, "partition %s - Capacity: %d MB\n", record->path, megabytes);
    }
  }
  record->next = nullptr;
  return record;
}

// Rebuilds the list from the registered partitions and returns its head. In cache mode, or with
// nothing registered, the present list is kept; cookies is emptied in every case.
Packdir* SPinitpack() {
  cookies[0] = 0;
  if (inCacheMode()) return Firstpack;
  if (ipart == 0) {
    // With Cachepack null, inCacheMode() is false from here on, while Firstpack keeps whatever
    // list it had.
    Cachepack = nullptr;
    return Firstpack;
  }
  // Any record pointer a caller kept from the previous build is invalid after this.
  releaseAllRecords();
  Packdir* first = nullptr;
  Packdir* last = nullptr;
  for (int i = 0; i < ipart; i++) {
    Packdir* record = SPcreatedir(namepart[i].c_str(), parampart[i].c_str(), typepart[i], last);
    // A partition that could not be built is passed over and the next one is linked to the last
    // good record. The cache role thus falls to the first record that succeeded.
    if (!record) continue;
    if (last) {
      last->next = record;
    } else {
      first = record;
    }
    last = record;
  }
  Cachepack = first;
  // With records A, B and C, Cachepack is A and Firstpack is B, so a walk from Firstpack skips A.
  // With A alone both are A; with none both are null.
  Firstpack = first && first->next ? first->next : first;
  return Firstpack;
}

// Also forgets the registrations, so partitions must be registered again before SPinitpack can
// build a list.
int SPdesallocpackdir() {
  releaseAllRecords();
  Firstpack = nullptr;
  Cachepack = nullptr;
  ipart = 0;
  return 0;
}

// --- Name grammar --------------------------------------------------------------------------------

int SPgettypsign(const char* name) {
  // The first special character decides: '#' gives 1 for a signed name, another gives -1, and
  // reaching the end gives 0. A name with no end within SP_PATH_SIZE bytes is refused too, which
  // bounds the later copies.
  for (int i = 0; i < SP_PATH_SIZE; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0) return 0;
    if (isSpecial(c)) return c == '#' ? 1 : -1;
  }
  return -1;
}

int SPgetname(const char* name, char* out) {
  // Copies up to the first special character, so "a/b.txt#12" gives "a/b.txt". The output needs
  // SP_PATH_SIZE bytes, and it has no terminator when the answer is -1.
  for (int i = 0; i < SP_PATH_SIZE; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0 || isSpecial(c)) {
      out[i] = 0;
      return 0;
    }
    out[i] = static_cast<char>(c);
  }
  return -1;
}

int SPisname(int c, int) {
  // The cast maps a negative plain char to 128..255, so accented bytes are judged the same
  // whichever way the caller passes them.
  unsigned char u = static_cast<unsigned char>(c);
  return u != 0 && !isSpecial(u) ? 1 : 0;
}

// --- Staying inside a partition ------------------------------------------------------------------

static bool hasParentStep(const char* name) {
  // Compares whole components, split at either slash: "a/../b" is caught, while "a..b" and "..."
  // are not.
  const char* p = name;
  while (*p) {
    size_t n = strcspn(p, "/\\");
    if (n == 2 && p[0] == '.' && p[1] == '.') return true;
    p += n;
    if (*p) p++;
  }
  return false;
}

// True when what exists of `candidate` resolves inside `root`: a link anywhere along the way that
// leads out of the root, or a dangling link at its end, is refused.
static bool staysInRoot(const char* root, const char* candidate) {
  char realRoot[PATH_MAX];
  // A root that does not exist yet is accepted; any other failure to resolve it refuses the
  // candidate.
  if (!realpath(root, realRoot)) return errno == ENOENT;
  std::string probe(candidate);
  char resolved[PATH_MAX];
  while (!realpath(probe.c_str(), resolved)) {
    struct stat st;
    // The entry exists but does not resolve, as with a dangling link. Climbing past it would judge
    // the parent instead of the link's target.
    if (lstat(probe.c_str(), &st) == 0) return false;
    while (probe.size() > 1 && (probe.back() == '/' || probe.back() == '\\')) probe.pop_back();
    size_t slash = probe.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    // Drops the last component and tries again, so a file about to be written is judged by its
    // nearest existing parent. For "/srv/p/new/a.txt" without "new", the probe becomes
    // "/srv/p/new", then "/srv/p", which resolves.
    probe.erase(slash);
  }
  size_t n = strlen(realRoot);
  if (n == 1) return true;
  // The byte after the root must end the path or be a slash; otherwise "/srv/part2/x" would pass
  // for the root "/srv/part". A root of "/" is handled above, because its own slash is already
  // that byte.
  return strncmp(resolved, realRoot, n) == 0 && (resolved[n] == 0 || resolved[n] == '/');
}

// The candidate for `name` under a record: its root then the (optionally lowercased) name; false
// when it would not fit or would leave the root.
static bool candidateUnder(const Packdir* record, const char* name, bool lower, char* out) {
  if (!joinInto(out, SP_PATH_SIZE, record->path, name)) return false;
  // Only the part after the root is lowered, since the root's real case must survive. It happens
  // before the check, so the path checked is the path handed back.
  if (lower) lowercase(out + strlen(record->path));
  return staysInRoot(record->path, out);
}

// --- User folders --------------------------------------------------------------------------------

struct FolderTag {
  const char* tag;
  int kind;
  const char* folder;
};
static const FolderTag kFolderTags[] = {
    {"%documents%", 1, "/Documents"}, {"%document%", 1, "/Documents"}, {"%pictures%", 2, "/Pictures"},
    {"%picture%", 2, "/Pictures"},    {"%downloads%", 3, "/Downloads"}, {"%download%", 3, "/Downloads"},
};

static const FolderTag* findFolderTag(const char* name) {
  for (const FolderTag& t : kFolderTags) {
    // The tag must start the name in exactly this case. The closing percent sign is part of it, so
    // "%document%" cannot match "%documents%" and the table's order does not matter.
    if (strncmp(name, t.tag, strlen(t.tag)) == 0) return &t;
  }
  return nullptr;
}

// Kinds 1 to 3 are the tagged folders and 4 is an absolute path. For a null or empty name the
// answer is 0 and kind is not written.
int IsZelmSystemDir(const char* name, int* kind) {
  if (!name || !*name) return 0;
  if (const FolderTag* t = findFolderTag(name)) {
    *kind = t->kind;
    return 1;
  }
  *kind = name[0] == '/' ? 4 : 0;
  return *kind ? 1 : 0;
}

// Expands a tagged or absolute name into out; `trailer` follows the rest of a tagged name.
static int expandFolder(const char* name, char* out, bool lower, bool directory) {
  // Answers 0 for a name that is neither tagged nor absolute, -1 when the expansion does not fit,
  // and otherwise the folder kind. Callers rely on out being written just for a positive answer.
  if (!name || !*name) return 0;
  const FolderTag* t = findFolderTag(name);
  if (!t && name[0] != '/') return 0;
  std::string rest = t ? name + strlen(t->tag) : name;
  // One closing slash is dropped so that a tagged directory ends in exactly the one added below:
  // "%documents%/a/" and "%documents%/a" both end in "/Documents/a/". An absolute directory gets
  // none back, so "/x/" becomes "/x".
  if (directory && !rest.empty() && rest.back() == '/') rest.pop_back();
  // Lowers what follows the tag, or the whole of an absolute name; the home directory and folder
  // name keep their case.
  if (lower) lowercase(&rest[0]);
  std::string expanded = t ? GetHomeDir() + t->folder + rest + (directory ? "/" : "") : rest;
  if (expanded.size() >= SP_PATH_SIZE) return -1;
  memcpy(out, expanded.c_str(), expanded.size() + 1);
  return t ? t->kind : 4;
}

int GetSystemFileFromZelmPath(const char* name, char* out, int lowercase) {
  return expandFolder(name, out, lowercase != 0, false);
}

int GetSystemDirFromZelmPath(const char* name, char* out) { return expandFolder(name, out, false, true); }

int IsZelmAccesGranted(const char* name) {
  // Outside cache mode every name is granted. In cache mode the name must lie in public or tmp, or
  // be tagged or absolute. The slash in the prefixes keeps "publicity" from matching "public".
  if (!inCacheMode()) return 1;
  if (!strncmp(name, "public/", 7) || !strncmp(name, "tmp/", 4) || !strcmp(name, "public") || !strcmp(name, "tmp")) {
    return 1;
  }
  int kind = 0;
  return IsZelmSystemDir(name, &kind);
}

// --- Lookup and write resolution -----------------------------------------------------------------

static int fileSize(FILE* f) {
  // Leaves the stream at its end, so a caller that wants the content must seek back. Failures
  // count as size 0, and sizes beyond an int are capped at INT_MAX.
  if (fseek(f, 0, SEEK_END) != 0) return 0;
  long n = ftell(f);
  return n < 0 ? 0 : n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

static bool isDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The content of an open file signs as the signature in the requested name.
static bool signatureMatches(FILE* f, const char* name) {
  // The signer keeps its state between calls: start it, feed the blocks, then ask for the text
  // with a null block. The file is read from its current position, so it must come freshly opened.
  SCincSignInit();
  unsigned char block[1024];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) SCincSign(block, static_cast<int>(got), nullptr);
  char built[SP_PATH_SIZE + SC_SIGN_LENGTH + 2];
  if (SPgetname(name, built) != 0) return false;
  size_t n = strlen(built);
  // Rebuilds the full name as the bare name, '#' and the computed signature, then compares it with
  // the request ignoring case. The buffer has room for the longest bare name plus all of that.
  built[n] = '#';
  SCincSign(nullptr, 0, built + n + 1);
  MMechostr(16, "test sign %s %s\n", name, built);
  return strcasecmp(built, name) == 0;
}

int SPfindfile(Packdir* head, const char* name, int* size, char* path) {
  if (!name || !*name) return -1;
  char expanded[SP_PATH_SIZE];
  // Tagged and absolute names bypass the partitions, and with them the signature check. The name
  // is lowered first, as partition names are.
  int folder = GetSystemFileFromZelmPath(name, expanded, 1);
  if (folder < 0) return -1;
  if (folder > 0) {
    FILE* f = zelm_fopen(expanded, "rb");
    if (!f) return -1;
    if (size) *size = fileSize(f);
    fclose(f);
    if (path) memcpy(path, expanded, strlen(expanded) + 1);
    return 0;
  }
  // From here on a failed lookup leaves an empty path; a failure in the folder branch above leaves
  // the caller's buffer as it was.
  if (path) path[0] = 0;
  if (!head) {
    if (strlen(name) >= SP_PATH_SIZE) return -1;
    FILE* f = zelm_fopen(name, "rb");
    if (!f) return -1;
    if (size) *size = fileSize(f);
    fclose(f);
    if (path) memcpy(path, name, strlen(name) + 1);
    return 0;
  }
  int sign = SPgettypsign(name);
  if (sign < 0 || hasParentStep(name)) return -1;
  // Partitions are tried in list order and the first that has the name wins. A candidate that is
  // too long or leads out of its root rules out that partition alone.
  for (Packdir* record = head; record; record = record->next) {
    char candidate[SP_PATH_SIZE];
    if (!candidateUnder(record, name, true, candidate)) continue;
    // Directories open as streams here, so they are told apart first: they have no size.
    bool directory = isDirectory(candidate);
    FILE* f = directory ? nullptr : zelm_fopen(candidate, "rb");
    if (!f && !directory) continue;
    if (f) {
      // A wrong signature ends the whole search; later partitions are not tried for a matching
      // copy.
      if (sign == 1 && !signatureMatches(f, name)) {
        fclose(f);
        return -1;
      }
      if (size) *size = fileSize(f);
      fclose(f);
    }
    MMechostr(16, "%s - %s - %s\n", record->path, name, candidate);
    if (path) memcpy(path, candidate, strlen(candidate) + 1);
    return 0;
  }
  return -1;
}

// Resolves where a name is to be written: 0, -1 for a name that is refused or too long, -2 when
// every partition is read only. The file itself is not created.
static int addFile(Packdir* head, const char* name, char* path, bool lower) {
  if (path) path[0] = 0;
  if (!head) {
    MMechostr(0, "SPaddfile NULL\n");
    if (path && !joinInto(path, SP_PATH_SIZE, name, "")) return -1;
    return 0;
  }
  if (SPgettypsign(name) < 0) return -1;
  char resolved[SP_PATH_SIZE];
  int folder = GetSystemFileFromZelmPath(name, resolved, lower ? 1 : 0);
  if (folder < 0) return -1;
  if (folder == 0) {
    if (hasParentStep(name)) return -1;
    // The first record that is not read only takes the file. Its capacity is not compared with any
    // size here.
    Packdir* record = head;
    while (record && record->capacity == -1) record = record->next;
    if (!record) return -2;
    // Without a path buffer the call just answers whether some partition can be written, so no
    // candidate is built and no directory made.
    if (!path) return 0;
    if (!candidateUnder(record, name, lower, resolved)) return -1;
  }
  if (path) {
    memcpy(path, resolved, strlen(resolved) + 1);
    SPcheckdirandcreate(path);
  }
  return 0;
}

// The name is lowered, matching SPfindfile, which looks for lowered names: "Data/A.txt" resolves
// to "data/a.txt" under the partition. SPaddfile2 keeps the case as given.
int SPaddfile(Packdir* head, const char* name, int, char* path) { return addFile(head, name, path, true); }

int SPaddfile2(Packdir* head, const char* name, int, char* path) { return addFile(head, name, path, false); }

int SPcheckdirandcreate(const char* path) {
  char buffer[SP_DIR_BUFFER];
  if (!joinInto(buffer, sizeof buffer, path, "")) return -1;
  // Starts after the first byte so that a leading slash is not cut down to an empty path. Each
  // later slash is briefly turned into a terminator: "a/b/c.txt" makes "a" and "a/b", and a last
  // component needs a closing slash to be made.
  for (char* p = buffer + 1; *p; p++) {
    if (*p != '/') continue;
    *p = 0;
    // The result is ignored because existing parents make mkdir fail as a matter of course. The 0
    // returned below thus says that the path fitted, not that the directories exist.
    mkdir(buffer, 0777);
    *p = '/';
  }
  return 0;
}

// --- Refinement and text helpers -----------------------------------------------------------------

int SPrefinePack(Packdir* record, const char* subdirectory) {
  // Narrows a partition to a subdirectory: "/p/" with "game" becomes "/p/game/". All checks and
  // the joining are done before the record is written, so a refusal leaves its path unchanged.
  for (const char* p = subdirectory; *p; p++) {
    if (!SPisname(static_cast<unsigned char>(*p), 0)) return -1;
  }
  if (!record || hasParentStep(subdirectory)) return -1;
  char refined[SP_PATH_SIZE];
  if (!joinInto(refined, sizeof refined, record->path, subdirectory)) return -1;
  size_t n = strlen(refined);
  if (n > 0 && refined[n - 1] != '/' && refined[n - 1] != '\\') {
    if (n + 1 >= sizeof refined) return -1;
    memcpy(refined + n, "/", 2);
  }
  memcpy(record->path, refined, strlen(refined) + 1);
  MMechostr(1, " refine : %s\n", record->path);
  return 0;
}

static int replaceChar(char* text, char from, char to) {
  for (; *text; text++) {
    if (*text == from) *text = to;
  }
  return 0;
}

int SPslashtoback(char* text) { return replaceChar(text, '/', '\\'); }

int VRK_SlashToBackslash(char* text) { return replaceChar(text, '/', '\\'); }

int VRK_BackslashToSlash(char* text) { return replaceChar(text, '\\', '/'); }

int SPkillmaj(char* text) {
  lowercase(text);
  return 0;
}

// Returns a pointer into the given path, so it lives as long as that text does. A path ending in a
// separator gives an empty name.
const char* SCGetName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p++) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

int SPtestfilename(const char* name) {
  if (!name || !*name) return -1;
  // Accepts a name when one of these marks occurs and no separator follows the first of them:
  // "dir/a.txt" gives 0, while "readme" and "a.b/c" give -1.
  const char* mark = strpbrk(name, "#$&.;");
  if (!mark || strpbrk(mark, "/\\")) return -1;
  return 0;
}

// --- Opening files -------------------------------------------------------------------------------

FILE* zelm_fopen(const char* path, const char* mode) {
  MMechostr(16, "USING : zelm_fopen : %s\n", path);
  return fopen(path, mode);
}

bool zelm_getstream(const char* path, std::stringstream& stream) {
  // The bytes are added to what the stream already holds. An empty file gives true with nothing
  // added; false means the file did not open.
  FILE* f = zelm_fopen(path, "rb");
  if (!f) return false;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) stream.write(block, static_cast<std::streamsize>(got));
  fclose(f);
  return true;
}
