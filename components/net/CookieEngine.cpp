/*
 * Keeps the cookies in a libcurl share handle limited to cookie data, so that each easy handle
 * given to Attach reads and updates one common store. Add and Lines run no transfer: they open a
 * short-lived easy handle, attach it, and use it to put cookies in or list them. Save writes what
 * Lines returns to a temporary file and renames it over the target.
 */
#include "CookieEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "CurlTransfer.h"

TCookieEngine::TCookieEngine() {
  InitCurlOnce();
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &TCookieEngine::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &TCookieEngine::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

// Attached easy handles must be cleaned up before this, since libcurl does not free a share still
// in use.
TCookieEngine::~TCookieEngine() { curl_share_cleanup(share_); }

// libcurl names the kind of data it is about to touch, and that number picks the mutex.
void TCookieEngine::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<TCookieEngine*>(self)->locks_[data].lock();
}

void TCookieEngine::Unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<TCookieEngine*>(self)->locks_[data].unlock();
}

void TCookieEngine::Attach(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, share_);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the engine on, no file read
}

void TCookieEngine::Add(const std::vector<TCookie>& cookies) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return;
  Attach(easy);
  for (const TCookie& cookie : cookies) curl_easy_setopt(easy, CURLOPT_COOKIELIST, cookie.Line().c_str());
  curl_easy_cleanup(easy);
}

std::vector<std::string> TCookieEngine::Lines() {
  std::vector<std::string> lines;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return lines;
  Attach(easy);
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
    for (curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(easy);
  return lines;
}

bool TCookieEngine::Save(const std::string& path, std::string& error) {
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const std::string& line : Lines()) text += line + "\n";
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  // A write may take only part of the text, so done moves on by what was accepted; an interrupted
  // call is repeated.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  // Synced before the rename, so the final name is not given to unwritten data.
  ok = ok && ::fsync(fd) == 0;
  const int saved = errno;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int why = ok ? errno : saved;
  error = "cannot write the cookie jar " + path + ": " + std::strerror(why);
  ::unlink(temporary.c_str());
  errno = why;  // for a caller that says it in words of its own
  return false;
}
