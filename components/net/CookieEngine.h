// TCookieEngine: the cookies of a run, kept by libcurl's cookie engine and
// shared by every request of the getters that are given it. A cookie goes
// only to the hosts and paths it names (and, when marked so, over https
// only); cookies the site sets are kept for the requests that follow.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "CookieFile.h"

class TCookieEngine {
 public:
  TCookieEngine();
  ~TCookieEngine();
  TCookieEngine(const TCookieEngine&) = delete;
  TCookieEngine& operator=(const TCookieEngine&) = delete;

  void Add(const std::vector<TCookie>& cookies);
  // Makes a transfer send and keep the cookies.
  void Attach(CURL* easy);
  // The cookies now held, as lines of a cookie file.
  std::vector<std::string> Lines();
  // Writes them as a cookie file, readable by its owner only; the file is
  // replaced as a whole. False with the system's reason in error.
  bool Save(const std::string& path, std::string& error);

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};
