// Where the process lives and keeps its files: the executable's directory, the temporary base with
// the cache and log directories, the application-data and documents directories. Filled once by
// FindPaths at start-up; read by the configuration, the settings files, the partitions and the log.
#pragma once

#include <string>

constexpr int ZELM_PATH_SIZE = 4096;

extern char execpath[ZELM_PATH_SIZE];         // the executable's directory, no trailing "/"
extern char execpath2[ZELM_PATH_SIZE];        // execpath + "/"
extern char cachepath[ZELM_PATH_SIZE];        // temporary base + "/cache"
extern char lappdatapath[ZELM_PATH_SIZE];     // application data: the executable's directory here
extern char mydcmtspath[ZELM_PATH_SIZE];      // the user's documents directory
extern char mydcmtspathsub2[ZELM_PATH_SIZE];  // mydcmtspath + "/"
extern char logfilespath[ZELM_PATH_SIZE];     // the log directory
extern char logfilespath2[ZELM_PATH_SIZE];    // logfilespath + "/", then the log file's full name
extern char tempbasepath[ZELM_PATH_SIZE];     // temporary directory + "/" + last part of execpath

// Each returns its directory followed by `suffix`, with no separator put between them.
std::string GetApplicationResourcesDir(std::string suffix);
std::string GetApplicationSupportDir(std::string suffix);
std::string GetLibraryDir(std::string suffix);
std::string GetDocumentsDir(std::string suffix);
std::string GetTempDir(std::string suffix);
// HOME, else the account's home directory, else the temporary directory.
std::string GetHomeDir();

// Fills the directory texts; -1 (nothing changed) when the executable's directory is unknown.
int FindPaths();
// FindPaths for an executable in `resources`; -1 when it is empty or a text would not fit.
int FindPathsIn(const std::string& resources);

// Creates `path` and its missing parents for this user alone (mode 0700). Every component from the
// temporary base down must be a real directory owned by this user: a link or someone else's
// directory there is refused, so another account can't pre-empt our cache or log. 0 or -1.
int PTmakePrivateDirs(const char* path);
// True when `path` is the temporary base or lies below it.
bool PTisUnderTempBase(const char* path);
