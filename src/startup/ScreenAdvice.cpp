/*
 * Builds the start-up advice from the screen size. It is either the short pointer to the
 * error-solutions file, or resolution advice followed by that same pointer.
 */
#include "startup/ScreenAdvice.h"

namespace kestamo {

ScreenAdvice screenAdvice(int width, int height)
{
    const std::vector<std::string> shortText = {
        "If you receive any errors while playing",
        "Kestamo, go to the folder where you've installed Kestamo",
        "and read the 'ErrorSolutions' text file.",
    };
    // Either size alone is enough: 1024*600 and 800*1024 both get the short text.
    if (width == 800 || height == 600)
        return {"  Important!!", shortText};

    ScreenAdvice advice;
    // For example, 1920*1080 gives the title "  Your current settings (1920*1080)" and nine lines:
    // six of advice, then the three short ones.
    advice.title = "  Your current settings (" + std::to_string(width) + "*" + std::to_string(height) + ")";
    advice.lines = {
        "Kestamo has been designed to run with (800*600) Screen",
        "Resolution.",
        "",
        "To Set: Right Click on desktop, Active desktop, Customize",
        "Settings, then Screen Area info.",
        "",
    };
    advice.lines.insert(advice.lines.end(), shortText.begin(), shortText.end());
    return advice;
}

}  // namespace kestamo
