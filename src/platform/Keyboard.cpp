// The type-ahead buffer between the backend's events and the readers of
// keys. Key codes and pointer events wait here in the order they arrived;
// the key readers skip the pointer events, the key loop takes both.
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/TextScreen.h"

namespace {
constexpr int InputBufferSize = 1 << 16;  // far beyond what anyone types ahead
InputEvent InputBuffer[InputBufferSize];
int InputHead = 0;   // next to read
int InputTail = 0;   // next free slot
int KeysQueued = 0;  // key codes among the waiting entries
IdleDue WorkDue = nullptr;
IdleWork Work = nullptr;

void Push(const InputEvent& event) {
  int next = (InputTail + 1) % InputBufferSize;
  if (next == InputHead) return;  // full: only possible after 65535 unread entries
  InputBuffer[InputTail] = event;
  InputTail = next;
  if (event.Kind == InputKind::Key) ++KeysQueued;
}

InputEvent Pop() {
  InputEvent event = InputBuffer[InputHead];
  InputHead = (InputHead + 1) % InputBufferSize;
  if (event.Kind == InputKind::Key) --KeysQueued;
  return event;
}
}  // namespace

volatile std::sig_atomic_t BreakPending = 0;

void PushKeyCode(uint8_t code) {
  InputEvent key;
  key.Code = code;
  Push(key);
}

void PushPointerEvent(InputKind kind, int16_t x, int16_t y) {
  InputEvent pointer;
  pointer.Kind = kind;
  pointer.X = x;
  pointer.Y = y;
  Push(pointer);
}

void DropWaitingKeys() {
  InputHead = InputTail = 0;
  KeysQueued = 0;
}

void DropWaitingPointerEvents() {
  if (KeysQueued == 0) DropWaitingKeys();
}

void ResetKeyboard() {
  DropWaitingKeys();
  BreakPending = 0;
  WorkDue = nullptr;
  Work = nullptr;
}

void WhileWaiting(IdleDue due, IdleWork work) {
  WorkDue = due;
  Work = work;
}

// A key that arrives first ends the timed wait, and keys that came while
// the program was busy go before work that is due; the work then waits for
// the next wait, which asks again.
void WaitForInput() {
  long left = WorkDue ? WorkDue(BackendNowMs()) : -1;
  if (left == 0) {
    BackendPoll();
    if (InputWaiting() || BreakPending) return;
    Work(BackendNowMs());
    left = WorkDue(BackendNowMs());
  }
  BackendWait(left > 0 ? left : -1);
}

bool KeysWaiting() {
  return KeysQueued > 0;
}

bool InputWaiting() {
  return InputHead != InputTail;
}

uint8_t PopKeyCode() {
  InputEvent event = Pop();
  while (event.Kind != InputKind::Key) event = Pop();
  return event.Code;
}

InputEvent NextInput() {
  CheckBreak();
  while (!InputWaiting()) {
    WaitForInput();
    CheckBreak();
  }
  return Pop();
}
