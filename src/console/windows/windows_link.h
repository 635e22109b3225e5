// The ANSI-BBS link on Windows: the caller's link is an inherited Winsock
// socket (a telnet door) or the standard handles (--stdio, usually pipes).
// Only the Windows link's own files include this.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <string>

enum class WindowsLinkKind : unsigned char { Socket, Handles };

// What the link's settings name: the socket when InputFd is one, otherwise
// the standard input and output handles.
WindowsLinkKind LinkKindOnWindows();
SOCKET LinkSocket();
HANDLE LinkInputHandle();
HANDLE LinkOutputHandle();

// Set when bytes arrive or the link closes (the reader's thread), and when a
// control event arrives (the control handler).
HANDLE LinkInputEvent();
HANDLE LinkWakeEvent();
// The bytes the reader's thread has taken since the last call; false in
// `open` once the link is closed and nothing is left.
void TakeLinkBytes(std::string& bytes, bool& open);
// Starts the reader's thread (once).
void StartLinkReader();
