#include "ui/standalone/ProgramEndHooks.h"

#include <iterator>
#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <cerrno>
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace zelvane::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr int quitSignals[] = { SIGTERM, SIGHUP };

// The pipe's two ends: the handler writes to [1], the event loop reads [0].
int quitPipe[2] = { -1, -1 };
struct sigaction previousActions[std::size (quitSignals)];

extern "C" void writeQuitRequest (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    // Non-blocking: when the pipe is full a request is waiting already.
    [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit) : onQuitRequest (std::move (onQuit))
{
    jassert (quitPipe[0] < 0);

    if (::pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        quitPipe[0] = quitPipe[1] = -1;
        jassertfalse;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [this] (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        if (onQuitRequest != nullptr)
            onQuitRequest();
    });

    struct sigaction action {};
    action.sa_handler = writeQuitRequest;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (std::size_t index = 0; index < std::size (quitSignals); ++index)
        ::sigaction (quitSignals[index], &action, &previousActions[index]);
}

QuitSignals::~QuitSignals()
{
    if (quitPipe[0] < 0)
        return;

    for (std::size_t index = 0; index < std::size (quitSignals); ++index)
        ::sigaction (quitSignals[index], &previousActions[index], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (quitPipe[0]);
    ::close (quitPipe[0]);
    ::close (quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}

//==============================================================================
namespace
{
// The X library's types, without its header (whose macros clash with the framework's names).
struct XDisplay;
using IOErrorHandler = int (*) (XDisplay*);
using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);

SetIOErrorHandler setIOErrorHandler = nullptr;
IOErrorHandler previousIOErrorHandler = nullptr;
std::function<void()>* displayLossCallback = nullptr;

int onDisplayLost (XDisplay* display)
{
    // Once: the callback does no X calls, but a second error must not save a second time.
    if (auto* callback = std::exchange (displayLossCallback, nullptr))
        if (juce::MessageManager::existsAndIsCurrentThread() && *callback != nullptr)
            (*callback)();

    return previousIOErrorHandler != nullptr ? previousIOErrorHandler (display) : 0;
}
} // namespace

DisplayLossHook::DisplayLossHook (std::function<void()> callback) : beforeTheEnd (std::move (callback))
{
    jassert (displayLossCallback == nullptr);

    // The library the framework opened for its display; not loaded means no display to lose.
    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return;

    setIOErrorHandler = reinterpret_cast<SetIOErrorHandler> (::dlsym (library, "XSetIOErrorHandler"));

    if (setIOErrorHandler == nullptr)
        return;

    displayLossCallback = &beforeTheEnd;
    previousIOErrorHandler = setIOErrorHandler (onDisplayLost);
}

DisplayLossHook::~DisplayLossHook()
{
    if (setIOErrorHandler == nullptr)
        return;

    // Puts the framework's handler back, unless someone replaced ours since.
    const auto current = setIOErrorHandler (previousIOErrorHandler);

    if (current != onDisplayLost)
        setIOErrorHandler (current);

    displayLossCallback = nullptr;
    previousIOErrorHandler = nullptr;
    setIOErrorHandler = nullptr;
}

#else
QuitSignals::QuitSignals (std::function<void()> onQuit) : onQuitRequest (std::move (onQuit)) {}
QuitSignals::~QuitSignals() = default;
DisplayLossHook::DisplayLossHook (std::function<void()> callback) : beforeTheEnd (std::move (callback)) {}
DisplayLossHook::~DisplayLossHook() = default;
#endif
} // namespace zelvane::ui
