// The type-ahead buffer between the backend's events and NextKeyCode. Keys
// pressed while the program is busy wait here in the order typed.
#include "platform/Backend.h"

namespace {
constexpr int KeyBufferSize = 1 << 16;  // far beyond what anyone types ahead
uint8_t KeyBuffer[KeyBufferSize];
int KeyHead = 0;  // next to read
int KeyTail = 0;  // next free slot
}  // namespace

volatile std::sig_atomic_t BreakPending = 0;

void PushKeyCode(uint8_t code) {
  int next = (KeyTail + 1) % KeyBufferSize;
  if (next == KeyHead) return;  // full: only possible after 65535 unread codes
  KeyBuffer[KeyTail] = code;
  KeyTail = next;
}

void DropWaitingKeys() {
  KeyHead = KeyTail = 0;
}

void ResetKeyboard() {
  DropWaitingKeys();
  BreakPending = 0;
}

bool KeysWaiting() {
  return KeyHead != KeyTail;
}

uint8_t PopKeyCode() {
  uint8_t code = KeyBuffer[KeyHead];
  KeyHead = (KeyHead + 1) % KeyBufferSize;
  return code;
}
