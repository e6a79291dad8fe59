/*
 * Loads libcurl at run time and fills a table of function pointers from it. The first call of Get
 * does the work, and its outcome, table or error text, is kept in a static that later calls read.
 */
#include "runtime/http/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace runtime {

namespace {
struct Loaded {
  CurlLibrary api{};
  bool ok = false;
  std::string error;
};

// F is deduced from the table's field, so the address gets that field's signature.
template <typename F>
bool Symbol(void* library, const char* name, F& to, std::string& error) {
  to = reinterpret_cast<F>(dlsym(library, name));
  if (!to) error = std::string("libcurl has no ") + name;
  return to != nullptr;
}

Loaded Load() {
  Loaded l;
  // RTLD_NOW resolves the library's functions here, so a broken installation fails at this point
  // with a message and not later in the middle of a call.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    l.error = std::string("The network library could not be loaded: ") + (why ? why : "libcurl.so.4");
    return l;
  }
  CurlLibrary& a = l.api;
  // Stops at the first missing function, so the error names that one.
  l.ok = Symbol(library, "curl_global_init", a.global_init, l.error) &&
         Symbol(library, "curl_easy_init", a.easy_init, l.error) &&
         Symbol(library, "curl_easy_setopt", a.easy_setopt, l.error) &&
         Symbol(library, "curl_easy_getinfo", a.easy_getinfo, l.error) &&
         Symbol(library, "curl_easy_cleanup", a.easy_cleanup, l.error) &&
         Symbol(library, "curl_easy_strerror", a.easy_strerror, l.error) &&
         Symbol(library, "curl_slist_append", a.slist_append, l.error) &&
         Symbol(library, "curl_slist_free_all", a.slist_free_all, l.error) &&
         Symbol(library, "curl_multi_init", a.multi_init, l.error) &&
         Symbol(library, "curl_multi_cleanup", a.multi_cleanup, l.error) &&
         Symbol(library, "curl_multi_add_handle", a.multi_add_handle, l.error) &&
         Symbol(library, "curl_multi_remove_handle", a.multi_remove_handle, l.error) &&
         Symbol(library, "curl_multi_perform", a.multi_perform, l.error) &&
         Symbol(library, "curl_multi_info_read", a.multi_info_read, l.error);
  // libcurl's global start must come before its other functions are used, and runs once here.
  if (l.ok && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.ok = false;
    l.error = "The network library did not start";
  }
  // Kept loaded for the rest of the run: its threads and handles may outlive any one client.
  return l;
}
}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads that arrive during loading wait here; afterwards the result no longer changes and can
  // be read without a lock.
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace runtime
