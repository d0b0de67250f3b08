#include "platform/pending_save.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace nodeapp {
namespace {

// Static storage, written only while no save's file is noted, so a handler reads it whole.
char g_path[4096];
volatile std::sig_atomic_t g_noted = 0;

}  // namespace

void note_pending_save(const char* path) {
  g_noted = 0;
  const std::size_t len = std::strlen(path);
  if (len >= sizeof g_path) return;
  std::memcpy(g_path, path, len + 1);
  g_noted = 1;
}

void clear_pending_save() { g_noted = 0; }

void remove_pending_save() {
  if (!g_noted) return;
  g_noted = 0;
#ifdef _WIN32
  std::remove(g_path);
#else
  ::unlink(g_path);  // async-signal-safe, as remove() is not said to be
#endif
}

}  // namespace nodeapp
