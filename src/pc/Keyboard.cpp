// The type-ahead buffer between the backend's events and the readers of
// keys. Key codes and pointer events wait here in the order they arrived;
// the key readers skip the pointer events, the key loop takes both.
#include "pc/Backend.h"
#include "pc/Input.h"
#include "pc/TextScreen.h"

namespace {
constexpr int InputBufferSize = 1 << 16;  // far beyond what anyone types ahead
InputEvent InputBuffer[InputBufferSize];
// Where the waiting entries lie in InputBuffer.
struct QueueState {
  int Head = 0;        // next to read
  int Tail = 0;        // next free slot
  int KeysQueued = 0;  // key codes among the waiting entries
};

// The work done while waiting (WhileWaiting).
struct IdleState {
  IdleDue Due = nullptr;
  IdleWork Work = nullptr;
};

// The keyboard's state, reset whole; its parts by their own names.
struct KeyboardState {
  QueueState Queue;
  IdleState Idle;
};
KeyboardState Keyboard;
QueueState& Queue = Keyboard.Queue;
IdleState& Idle = Keyboard.Idle;

void Push(const InputEvent& event) {
  int next = (Queue.Tail + 1) % InputBufferSize;
  if (next == Queue.Head) return;  // full: only possible after 65535 unread entries
  InputBuffer[Queue.Tail] = event;
  Queue.Tail = next;
  if (event.Kind == InputKind::Key) ++Queue.KeysQueued;
}

InputEvent Pop() {
  InputEvent event = InputBuffer[Queue.Head];
  Queue.Head = (Queue.Head + 1) % InputBufferSize;
  if (event.Kind == InputKind::Key) --Queue.KeysQueued;
  return event;
}
}  // namespace

volatile std::sig_atomic_t BreakPending = 0;

void PushKeyCode(uint8_t code) {
  InputEvent key;
  key.Code = code;
  Push(key);
}

void PushPointerEvent(InputKind kind, int16_t x, int16_t y, uint8_t mods) {
  InputEvent pointer;
  pointer.Kind = kind;
  pointer.Mods = mods;
  pointer.X = x;
  pointer.Y = y;
  Push(pointer);
}

void DropWaitingKeys() {
  Queue = {};
}

void DropWaitingPointerEvents() {
  if (Queue.KeysQueued == 0) DropWaitingKeys();
}

void ResetKeyboard() {
  Keyboard = {};
  BreakPending = 0;
}

void WhileWaiting(IdleDue due, IdleWork work) {
  Idle.Due = due;
  Idle.Work = work;
}

// A key that arrives first ends the timed wait, and keys that came while
// the program was busy go before work that is due; the work then waits for
// the next wait, which asks again.
void WaitForInput() {
  long left = Idle.Due ? Idle.Due(BackendNowMs()) : -1;
  if (left == 0) {
    BackendPoll();
    if (InputWaiting() || BreakPending) return;
    Idle.Work(BackendNowMs());
    left = Idle.Due(BackendNowMs());
  }
  BackendWait(left > 0 ? left : -1);
}

bool KeysWaiting() {
  return Queue.KeysQueued > 0;
}

bool InputWaiting() {
  return Queue.Head != Queue.Tail;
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
