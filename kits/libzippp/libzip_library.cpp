// The libzip functions the layer calls, taken from the library at their first call: libzip brings
// libcrypto and libbz2, which a program that reads no archive should not load at every start.
// Called by libzippp.cpp under libzip's own names, with libzip's own declarations.
#include <zip.h>

#include "kits/lazy_library/lazy_library.h"

#define ZIP_FORWARD(...) LAZY_FORWARD("libzip.so.4", __VA_ARGS__)
#define ZIP_FORWARD_VOID(...) LAZY_FORWARD_VOID("libzip.so.4", __VA_ARGS__)

extern "C" {

ZIP_FORWARD(zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error),
            (error ? *error = ZIP_ER_OPEN : 0, nullptr))
ZIP_FORWARD(int, zip_close, (zip_t * archive), (archive), -1)
ZIP_FORWARD_VOID(zip_discard, (zip_t * archive), (archive))
ZIP_FORWARD(zip_error_t*, zip_get_error, (zip_t * archive), (archive), nullptr)
ZIP_FORWARD(int, zip_error_code_zip, (const zip_error_t* error), (error), ZIP_ER_INTERNAL)
ZIP_FORWARD(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags), -1)
ZIP_FORWARD(zip_int64_t, zip_name_locate, (zip_t * archive, const char* name, zip_flags_t flags),
            (archive, name, flags), -1)
ZIP_FORWARD_VOID(zip_stat_init, (zip_stat_t * st), (st))
ZIP_FORWARD(int, zip_stat_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* st),
            (archive, index, flags, st), -1)
ZIP_FORWARD(zip_file_t*, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
            (archive, index, flags), nullptr)
ZIP_FORWARD(zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t size), (file, buffer, size), -1)
ZIP_FORWARD(int, zip_fclose, (zip_file_t * file), (file), ZIP_ER_INTERNAL)
ZIP_FORWARD(zip_source_t*, zip_source_file,
            (zip_t * archive, const char* path, zip_uint64_t start, zip_int64_t length),
            (archive, path, start, length), nullptr)
ZIP_FORWARD_VOID(zip_source_free, (zip_source_t * source), (source))
ZIP_FORWARD(zip_int64_t, zip_file_add, (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
            (archive, name, source, flags), -1)
ZIP_FORWARD(zip_int64_t, zip_dir_add, (zip_t * archive, const char* name, zip_flags_t flags),
            (archive, name, flags), -1)

}  // extern "C"
