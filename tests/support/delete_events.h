// Counts the delete events that GTK delivers to the program's windows: Escape in a dialog and a
// window manager's close both arrive as one. A test that tries to send a window away waits for
// the count, and then knows that the window has had its say.
#pragma once

class DeleteEventCount {
 public:
  DeleteEventCount();
  ~DeleteEventCount();
  DeleteEventCount(const DeleteEventCount&) = delete;
  DeleteEventCount& operator=(const DeleteEventCount&) = delete;

  // Delete events whose handling has begun; once a test's next event-loop turn sees the count,
  // that handling has ended, since it runs within one emission.
  int Seen() const { return count_; }

 private:
  unsigned signal_;
  unsigned long hook_;
  int count_ = 0;
};
