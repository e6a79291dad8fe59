#pragma once

#include <curl/curl.h>

#include <string>

namespace runtime {

// libcurl's functions, loaded when the first request is made instead of at the start: the library
// brings some forty others with it (TLS, Kerberos, LDAP, SSH, ...) that a game starting up does not
// need yet.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);

  // The loaded library, or null with the reason (once loading failed, it is not tried again).
  static const CurlLibrary* Get(std::string& error);
};

}  // namespace runtime
