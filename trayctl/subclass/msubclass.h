#pragma once
// MSubclass: routes chosen messages of a window of this process to client objects.
//
// All bookkeeping lives in named properties of the subclassed window itself:
//   "<H>"          the replaced window procedure
//   "C<H>"         the number of (message, client) registrations on the window
//   "<H>#<M>C"     the number of clients of message M
//   "<H>#<M>#<I>"  the I-th client (1-based) of message M: the raw address of its ISubclass
// A client slot holds no reference: every client detaches all its registrations before it
// goes. Only the message being dispatched and the result of the last property write live in
// the engine, per thread.

#include <cstdint>
#include <string>

#include "platform/winsys/winsys.h"
#include "trayctl/quillon.h"

namespace quillon {

using korvel::winsys::HWND;
using korvel::winsys::LPARAM;
using korvel::winsys::LRESULT;
using korvel::winsys::UINT;
using korvel::winsys::WNDPROC;
using korvel::winsys::WPARAM;

enum MsgResponseKind : std::int32_t {
    mrConsume = 0,      // the previous procedure is not called (the client may call it)
    mrPostProcess = 1,  // the previous procedure runs after the clients; its result counts
    mrPreProcess = 2,   // the previous procedure runs before the first-registered client
};

inline const GUID IID_ISubclass = guid("{9C2D4B17-3E65-4A8F-B0D1-6E7F8A9B0C21}");

// What every client implements.
class ISubclass : public IUnknown {
public:
    // Asked while a message is dispatched; the client reads CurrentMessage() to answer.
    virtual HRESULT get_MsgResponse(std::int32_t* response) = 0;
    virtual HRESULT put_MsgResponse(std::int32_t response) = 0;
    virtual HRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

protected:
    ~ISubclass() = default;
};

// The engine's errors: codes over the object error base, source "Quillon.WindowProc".
inline constexpr int kErrCantSubclass = 13081;          // "Can't subclass window"
inline constexpr int kErrAlreadyHandled = 13082;        // "Message already handled by another class"
inline constexpr int kErrInvalidWindow = 13083;         // "Invalid window"
inline constexpr int kErrCantModifyExternal = 13084;    // "Can't modify external window"
std::string subclassErrorText(int code);
// Raises (throws ComError) one of the engine's errors, as the engine itself does.
[[noreturn]] void raiseEngine(int code);
inline const std::string kSubclassErrorSource = std::string("Quillon") + ".WindowProc";

// The window calls the engine makes, behind a seam: by default WindowSystem::current()'s;
// tests put a port that fails chosen calls in its place.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual bool isWindow(HWND hwnd) = 0;
    virtual std::int32_t processId(HWND hwnd) = 0;
    virtual bool setProp(HWND hwnd, const std::string& name, std::intptr_t value) = 0;
    virtual std::intptr_t getProp(HWND hwnd, const std::string& name) = 0;
    virtual std::intptr_t removeProp(HWND hwnd, const std::string& name) = 0;
    virtual WNDPROC setWindowProc(HWND hwnd, WNDPROC proc) = 0;
    virtual LRESULT callWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
WindowPort& defaultWindowPort();
// nullptr puts the default back. Returns the port that was in place.
WindowPort* setWindowPort(WindowPort* port);

namespace MSubclass {

// Raises (throws ComError) "Invalid window", "Can't modify external window", "Message already
// handled by another class", "Can't subclass window" or error 5; a failure undoes its writes.
void AttachMessage(ISubclass* client, HWND hwnd, UINT msg);
// Never raises; an unknown client or a dead window is nothing to do.
void DetachMessage(ISubclass* client, HWND hwnd, UINT msg);
UINT CurrentMessage();
LRESULT CallOldWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsWindowLocal(HWND hwnd);
bool InIDE();

// The procedure the engine installs.
LRESULT dispatcher(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The property names, for tests and for the curious.
std::string previousProcName(HWND hwnd);
std::string windowCountName(HWND hwnd);
std::string messageCountName(HWND hwnd, UINT msg);
std::string clientSlotName(HWND hwnd, UINT msg, std::int32_t index);

}  // namespace MSubclass

// GSubclass: the engine's operations as a class, for hosts of our own that prefer an object.
class GSubclass {
public:
    void AttachMessage(ISubclass* client, HWND hwnd, UINT msg) { MSubclass::AttachMessage(client, hwnd, msg); }
    void DetachMessage(ISubclass* client, HWND hwnd, UINT msg) { MSubclass::DetachMessage(client, hwnd, msg); }
    UINT CurrentMessage() const { return MSubclass::CurrentMessage(); }
    LRESULT CallOldWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return MSubclass::CallOldWindowProc(hwnd, msg, wParam, lParam);
    }
    bool IsWindowLocal(HWND hwnd) const { return MSubclass::IsWindowLocal(hwnd); }
    bool InIDE() const { return MSubclass::InIDE(); }
};

}  // namespace quillon
