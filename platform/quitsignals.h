// SIGTERM, SIGINT and SIGHUP as the request to quit the application.
#pragma once

// Each quit signal leaves a byte on a socket; the event loop watches it, and
// so does the launcher while it waits for a command.
class QuitSignals
{
public:
    // Catches the quit signals, except one that was ignored at start (nohup,
    // a background job of a script): that one stays ignored.
    static void Install();
    // Readable while a quit request is pending; -1 until Install succeeds.
    static int Descriptor();
    // Whether a quit request is pending, waiting up to timeoutMs for one.
    // Does not take it.
    static bool Pending(int timeoutMs = 0);
    // Takes the pending quit requests.
    static void Clear();
};
