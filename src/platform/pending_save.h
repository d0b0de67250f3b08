#pragma once
// The temporary file of a save in progress, so that a signal that ends the program (a hang-up,
// SIGTERM) can remove it on the way out: a save either lands whole or leaves nothing behind.
namespace nodeapp {

// Notes the path of a save's temporary file; a path too long to note is left for the next
// save in that folder to remove, as a killed save's is.
void note_pending_save(const char* path);
// The save has been renamed into place, or given up and removed.
void clear_pending_save();
// Removes the noted file, if any. Async-signal-safe: for the handlers of ending signals.
void remove_pending_save();

}  // namespace nodeapp
