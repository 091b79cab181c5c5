#pragma once

// "The application is told to end": the request is remembered and the event
// loop quits as soon as it runs, so a window being created can still finish.

namespace shell {

void requestApplicationEnd();
bool applicationEndRequested();
void resetApplicationEnd();   // for tests

} // namespace shell
