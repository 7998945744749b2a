#include <sys/wait.h>
#include <unistd.h>

#include <functional>

ChildResult RunInChildImpl(const std::function<void()>& body);

template <class F>
ChildResult RunInChild(F body) {
  return RunInChildImpl(std::function<void()>(body));
}
