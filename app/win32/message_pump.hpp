#pragma once
// The program's message handling outside its main loop: the splash's steps
// process messages while they work, and the main loop and the keyboard test
// share one translation of the keys the windows do not take themselves.

#include <windows.h>

namespace kestro::app {

// Processes the pending window messages of this thread.
void PumpMessages();
// Returns once `milliseconds` have passed, processing window messages meanwhile.
void WaitProcessingMessages(DWORD milliseconds);

// Keys handled for the whole main window before the focused control sees them:
// Tab and Shift+Tab move between its controls (unless the control wants Tab),
// Enter presses the focused push button,
// Alt+letter clicks or focuses the control of the visible page whose caption
// has that mnemonic, or else selects the navigation entry; F1 asks the main
// window for help (its header's menu). True when `message` was used up.
bool TranslateMainWindowKey(HWND mainWindow, const MSG& message);

// The mnemonic of a caption, in lower case: the letter after a single '&'
// ("&&" is a plain '&'); NUL when it has none.
wchar_t MnemonicOf(const wchar_t* caption);

// Keys for the program's other top-level windows that are not modal (the
// process detail window): Tab, Enter, Esc and mnemonics as in a dialog. True
// when `message` was used up.
bool TranslateDialogKey(HWND mainWindow, MSG& message);

// Whether the windows draw focus frames and underline their mnemonics: once a
// key has been pressed in the main window, or always when the user's system
// settings ask for keyboard cues.
bool KeyboardCuesShown();

// The loop of the program's thread, with the key translations above.
int RunMessageLoop(HWND mainWindow);

}  // namespace kestro::app
