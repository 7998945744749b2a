#include "editor/Editor.h"
#include "platform/System.h"

int main() {
  OpenPlatform();
  ProgramMain();
}
