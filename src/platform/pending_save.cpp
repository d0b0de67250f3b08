#include "platform/pending_save.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace nodeapp {
namespace {

// A path for a signal handler: static storage, written only while it is not marked noted, so a
// handler reads it whole.
struct NotedPath {
  char path[4096];
  volatile std::sig_atomic_t noted = 0;

  void note(const char* p) {
    noted = 0;
    const std::size_t len = std::strlen(p);
    if (len >= sizeof path) return;
    std::memcpy(path, p, len + 1);
    noted = 1;
  }
  // True once: the path is to be acted on now, and is forgotten.
  bool take() {
    if (!noted) return false;
    noted = 0;
    return true;
  }
};

NotedPath g_save;
NotedPath g_folder;

}  // namespace

void note_pending_save(const char* path) { g_save.note(path); }

void clear_pending_save() { g_save.noted = 0; }

void remove_pending_save() {
  if (!g_save.take()) return;
#ifdef _WIN32
  std::remove(g_save.path);
#else
  ::unlink(g_save.path);  // async-signal-safe, as remove() is not said to be
#endif
}

void note_session_folder(const char* path) { g_folder.note(path); }

void remove_pending_files() {
  remove_pending_save();
  if (!g_folder.take()) return;
#ifndef _WIN32
  ::rmdir(g_folder.path);  // fails, and keeps it, where something was saved
#endif
}

}  // namespace nodeapp
