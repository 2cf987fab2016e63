// Starting the application and running the desktop until it is closed.
#pragma once

#include <functional>
#include <memory>

class TForm1;

namespace app {

// The built-in picture decoded first, from the start: the wallpaper.
inline constexpr wchar_t kFirstPicture[] = L"WALLPAPER";

// Initialises the application, sets its title and creates the desktop window
// as the main form (not yet shown). Failures are shown in the error box and
// yield null.
std::unique_ptr<TForm1> StartDesktop();
// Releases what StartDesktop set up, after the form is gone.
void StopDesktop();
// Shows the desktop once the pictures of its first screen are decoded, so
// that it never appears blank first; a decoder that takes long keeps it
// hidden for at most kLongestHiddenMs. The loop must run for it to happen;
// shown, if given, runs right after.
inline constexpr unsigned kLongestHiddenMs = 1000;
void ShowDesktopWhenReady(TForm1& form, std::function<void()> shown = {});
// The whole program: start, show the desktop, run the loop, end. shown, if
// given, runs once the desktop is on screen.
int RunDesktop(const std::function<void(TForm1&)>& shown = {});
// What the program does last, once the desktop has stopped: if a worker was
// left running past its bound (stuck in a decoder or the shell), the process
// ends here and now, so that no thread runs the program's code while the
// runtime's exit takes away what that code needs (the 32-bit build's
// exception tables, the static objects). Otherwise it returns the exit code,
// to be returned from the entry.
int EndProgram(int exit_code);

}  // namespace app
