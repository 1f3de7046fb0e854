// Drops one file on an X window the way a file manager does (the XDND protocol, version 5): a source
// window offers "text/uri-list", sends enter, position and drop, and hands the file's URI over when the
// target asks for the selection. For window tests: xdnd_drop WINDOW-ID PATH. Exit 0 when the target
// finished the drop, 1 when it refused it, 2 on a bad call or no display, 3 when it did not answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string uriOf(const std::string& path) {
    std::string uri = "file://";
    // Unsigned, so that the UTF-8 byte C3 reaches the format as 195 and prints as %C3; a negative
    // char would widen to more digits than hex can hold.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("/-_.~", c)) {
            uri.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "\r\n";
}

// Format 32 means five longs on the Xlib side, even where a long has 64 bits. The flush sends the
// message at once instead of leaving it in Xlib's buffer.
void sendClient(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW-ID PATH\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 2;
    }
    // Base 0 takes the id in decimal or in hex: 31457287 and 0x1e00007 are the same window.
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const std::string uri = uriOf(argv[2]);
    const Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False),
               status = XInternAtom(d, "XdndStatus", False), drop = XInternAtom(d, "XdndDrop", False),
               finished = XInternAtom(d, "XdndFinished", False), leave = XInternAtom(d, "XdndLeave", False),
               selection = XInternAtom(d, "XdndSelection", False), copy = XInternAtom(d, "XdndActionCopy", False),
               uriList = XInternAtom(d, "text/uri-list", False);
    // Never mapped: it only gives the target an address for its answers. It owns the selection
    // before the first message goes out, because the target may ask for the data as soon as it
    // hears of the drag.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);

    // The middle of the target, in root coordinates.
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child;
    if (XGetWindowAttributes(d, target, &a)) XTranslateCoordinates(d, target, DefaultRootWindow(d), a.width / 2, a.height / 2, &x, &y, &child);

    // The top byte carries the protocol version, 5. Bit 0 stays clear, which says that the offered
    // types all fit in the last three longs; here there is one.
    sendClient(d, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0);
    // The point is packed with x in the high 16 bits and y in the low: 320,240 becomes 0x014000F0.
    sendClient(d, target, position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
               static_cast<long>(copy));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // The wait on the socket comes only when Xlib's own queue is empty, since events already
        // read from the socket would not wake poll. The 100 ms limit brings the loop back to check
        // the deadline.
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        // A target may send several status messages; the first one decides, and later ones are
        // ignored so that the drop is sent once.
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            if (!(e.xclient.data.l[1] & 1)) {
                sendClient(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                std::fprintf(stderr, "xdnd_drop: the window does not take the drop\n");
                return 1;
            }
            sendClient(d, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply;
            std::memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion failed. It is replaced only after the
            // URI has been stored, and the notice goes out last, so the data is there when the
            // target reads the property.
            reply.xselection.property = None;
            if (r.target == uriList && r.property != None) {
                XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            XCloseDisplay(d);
            return 0;
        }
    }
    std::fprintf(stderr, "xdnd_drop: the window did not %s\n", dropped ? "finish the drop" : "answer");
    return 3;
}
