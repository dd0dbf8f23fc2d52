#pragma once
// Timestamps of the start-up, for finding what delays the first frame.
// Silent unless KESTAMO_START_TRACE is set; then each mark prints, on
// standard error, the milliseconds since main() began, the processor time
// the process has used (which includes loading the libraries before main)
// and, at the first frame, the peak memory so far.

namespace kestamo {

bool startTraceOn();
void startTrace(const char* stage);
// The main window's first frame is on the screen: the peak memory is printed too.
void startTraceFirstFrame();

}  // namespace kestamo
