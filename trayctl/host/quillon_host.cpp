/*
 * Lets a host attach X11 windows, make icons and run events through plain HRESULT calls on one
 * shared HostRuntime. An object holds the runtime from constructor to destructor, but the runtime
 * starts only in the first method that gets as far as withRuntime, and it then belongs to that
 * thread: calls from another get E_UNEXPECTED. Methods with an output set it to 0 before working,
 * so a failed call leaves no stale handle.
 */
#include "trayctl/host/quillon_host.h"

#include <QImage>

#include "platform/winsys/shell.h"
#include "trayctl/host/host_runtime.h"

namespace quillon {

using korvel::winsys::IconImage;

namespace {

// Bounds the copy in CreateIconFromPixels: 1024 x 1024 pixels of 4 bytes are 4 MiB.
constexpr std::int32_t kLargestIcon = 1024;

class QuillonHost final : public ComObject<QuillonHost, IQuillonHost> {
public:
    // Only counts a holder; no Qt application is started by creating the object.
    QuillonHost() { HostRuntime::hold(); }
    ~QuillonHost() override { HostRuntime::release(); }
    void* findInterface(const GUID& iid) { return iid == IID_IQuillonHost ? static_cast<IQuillonHost*>(this) : nullptr; }

    HRESULT AttachX11Window(std::uint32_t xid, std::int32_t* hwnd) override {
        if (!hwnd) return E_POINTER;
        *hwnd = 0;
        return withRuntime([&](HostRuntime& rt) {
            *hwnd = rt.x11().attach(xid);
            return *hwnd ? S_OK : E_INVALIDARG;
        });
    }

    HRESULT DetachWindow(std::int32_t hwnd) override {
        return withRuntime([&](HostRuntime& rt) { return rt.x11().detach(hwnd) ? S_OK : E_INVALIDARG; });
    }

    HRESULT CreateIconFromFile(const char* path, std::int32_t* icon) override {
        if (!path || !icon) return E_POINTER;
        *icon = 0;
        return withRuntime([&](HostRuntime& rt) {
            // An unreadable file gives a null image, which stays null when converted, so one check
            // covers both steps.
            const QImage image = QImage(QString::fromLocal8Bit(path)).convertToFormat(QImage::Format_ARGB32);
            if (image.isNull()) return E_INVALIDARG;
            IconImage picture;
            picture.width = image.width();
            picture.height = image.height();
            for (int y = 0; y < image.height(); ++y) {
                // Format_ARGB32 stores a pixel as one 32-bit number 0xAARRGGBB, so a row can be
                // read as width such numbers.
                const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
                picture.argb.insert(picture.argb.end(), row, row + image.width());
            }
            *icon = rt.windows().shell().createIcon(std::move(picture));
            return S_OK;
        });
    }

    HRESULT CreateIconFromPixels(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                 std::int32_t* icon) override {
        if (!argb || !icon) return E_POINTER;
        *icon = 0;
        // Refused before withRuntime, so a bad size does not start the runtime.
        if (width <= 0 || height <= 0 || width > kLargestIcon || height > kLargestIcon) return E_INVALIDARG;
        return withRuntime([&](HostRuntime& rt) {
            IconImage picture;
            picture.width = width;
            picture.height = height;
            // Reads the host's array row after row without padding: a 16 x 16 icon needs 256
            // values.
            picture.argb.assign(argb, argb + std::size_t(width) * std::size_t(height));
            *icon = rt.windows().shell().createIcon(std::move(picture));
            return S_OK;
        });
    }

    HRESULT DestroyIcon(std::int32_t icon) override {
        return withRuntime(
            [&](HostRuntime& rt) { return rt.windows().shell().destroyIcon(icon) ? S_OK : E_INVALIDARG; });
    }

    HRESULT ProcessEvents(std::int32_t waitMs) override {
        return withRuntime([&](HostRuntime& rt) {
            // Zero or less handles what is pending and returns; 50 runs the event loop for about
            // 50 ms.
            rt.processEvents(waitMs);
            return S_OK;
        });
    }

private:
    // Nothing a member does may throw into the host.
    template <class Body>
    static HRESULT withRuntime(Body&& body) {
        // HostRuntime::get is inside the try as well, because starting the runtime may throw just
        // as the body may.
        try {
            HRESULT failure = S_OK;
            HostRuntime* rt = HostRuntime::get(failure);
            return rt ? body(*rt) : failure;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
};

IUnknown* createQuillonHost() { return static_cast<IQuillonHost*>(new QuillonHost); }

}  // namespace

// The ProgID and event interface name are null, so this entry must stay out of servedClasses:
// registerServer would build strings from them.
const ClassInfo& quillonHostClass() {
    static const ClassInfo info{CLSID_QuillonHost, nullptr, IID_IQuillonHost, "IQuillonHost", {}, nullptr, 0,
                                &createQuillonHost};
    return info;
}

}  // namespace quillon
