// The phone's wait cursor while something takes a moment: shown for as long as a WaitCursor lives
// (or until release()), nested ones stacking. Does nothing in a process without a QApplication.
#pragma once

namespace ceui {

class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Removes this wait cursor now (before a message box, say); later calls do nothing.
    void release();
    bool shown() const { return shown_; }

  private:
    bool shown_ = false;
};

}  // namespace ceui
