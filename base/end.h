// Every way out of the program: the ordinary end with a status, and the fatal error ending.
#pragma once

// The status of a run that found another run working in its directory: above every error
// number of the systems and every end by a signal, so it stands for this alone.
constexpr int exitDirectoryBusy = 200;
// The decoder is nowhere to be found: nothing could be done.
constexpr int exitNoDecoder = 201;
// The file named to extract from is not there (the other phases ran).
constexpr int exitSourceMissing = 202;

// Pushes out pending console output and ends the program with the status. Never returns.
[[noreturn]] void endProgram(int status);
// Writes "Runtime error NNN at PLACE." to the error channel and ends with the error number as
// status. For failed console writes and the fatal file operations. Never returns.
[[noreturn]] void fatalError(int errorNumber, const char* place);

// A watch's end when it is asked to stop: set by the watch (null outside one), run by
// stopIfRequested at the points where nothing is half done (between two files of a walk, before
// a decoder starts, while a key is awaited). It never returns.
using StopEnd = void (*)();
void setStopEnd(StopEnd end);
// Ends the program by the watch's end when a stop has been asked for; returns otherwise.
void stopIfRequested();
