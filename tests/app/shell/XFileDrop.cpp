/*
 * Plays the source side of an XDND drag in one blocking call: it owns the selection, sends enter,
 * position and drop to the target window, and hands over the URI list when the target asks for it.
 * DropFilesOnWindow sets the order of the steps, while Exchange holds the connection, windows and
 * atoms its methods share. Requests for the data are answered only while WaitFor runs, so both
 * waits are given the same list.
 */
#include "app/shell/XFileDrop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace testsupport {
namespace {

// "file://" and the path with every byte outside the unreserved set and
// "/" written as %XX.
std::string FileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so that c >> 4 stays within 0 to 15; a negative char would index before the start
    // of hex.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            // High half first: a space, 0x20, becomes "%20". A UTF-8 character is escaped byte by
            // byte.
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

struct Exchange {
    Display* display = nullptr;
    Window source = 0;
    Window target = 0;
    Atom enter, position, status, drop, finished, selection, actionCopy, uriList;

    void Send(Atom type, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        // XDND messages carry the source window in the first long, which tells the target where to
        // send its replies.
        event.xclient.data.l[0] = long(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &event);
        XFlush(display);
    }

    // Waits for the client message of that type, answering the target's
    // request for the selection meanwhile with the uri list.
    bool WaitFor(Atom type, const std::string& uris, XEvent* got) {
        // The limit holds for each call, so a drop with its two waits can take about a minute
        // before it fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // XNextEvent blocks while the queue is empty and would overrun the deadline, so it is
            // called only once an event is there.
            if (!XPending(display)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) Answer(event.xselectionrequest, uris);
            // Other events are taken off the queue and dropped, so a message that comes during the
            // wait for a different type is lost.
            if (event.type == ClientMessage && event.xclient.message_type == type) {
                if (got) *got = event;
                return true;
            }
        }
        return false;
    }

    void Answer(const XSelectionRequestEvent& request, const std::string& uris) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the conversion was refused; this stays so for a target
        // other than the URI list.
        reply.xselection.property = None;
        if (request.target == uriList && request.property != None) {
            // The data must be in the property before the notify goes out, because the requestor
            // reads it on that event.
            XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
};

}  // namespace

bool DropFilesOnWindow(std::uint64_t window, const std::vector<std::string>& paths, int x, int y,
                       std::string* failure) {
    const auto fail = [failure](const char* step) {
        if (failure) *failure = step;
        return false;
    };
    Exchange e;
    e.display = XOpenDisplay(nullptr);
    if (!e.display) return fail("no display");
    // Cleans up on every return from here on. The source is still 0 until the window is made, and
    // then only the connection is closed.
    struct Close {
        Exchange& e;
        ~Close() {
            if (e.source) XDestroyWindow(e.display, e.source);
            XCloseDisplay(e.display);
        }
    } close{e};
    e.target = Window(window);
    e.enter = XInternAtom(e.display, "XdndEnter", False);
    e.position = XInternAtom(e.display, "XdndPosition", False);
    e.status = XInternAtom(e.display, "XdndStatus", False);
    e.drop = XInternAtom(e.display, "XdndDrop", False);
    e.finished = XInternAtom(e.display, "XdndFinished", False);
    e.selection = XInternAtom(e.display, "XdndSelection", False);
    e.actionCopy = XInternAtom(e.display, "XdndActionCopy", False);
    e.uriList = XInternAtom(e.display, "text/uri-list", False);
    // Never mapped: it serves as selection owner and as the address for the target's replies.
    e.source = XCreateSimpleWindow(e.display, DefaultRootWindow(e.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(e.display, e.selection, e.source, CurrentTime);
    // XSetSelectionOwner returns no verdict, so the server is asked who owns the selection now.
    if (XGetSelectionOwner(e.display, e.selection) != e.source) return fail("the selection");

    std::string uris;
    for (const std::string& path : paths) uris += FileUri(path) + "\r\n";
    constexpr long version = 5;
    // The top byte holds the protocol version, 5 << 24 being 0x05000000. The clear low bit says
    // that the types all fit in the three longs that follow.
    e.Send(e.enter, version << 24, long(e.uriList), None, None);
    // Root coordinates share one long, x in the upper 16 bits: 300, 200 gives 0x012C00C8. A y
    // outside 0 to 65535 would spill into x.
    e.Send(e.position, 0, (long(x) << 16) | long(y), CurrentTime, long(e.actionCopy));
    XEvent status;
    if (!e.WaitFor(e.status, uris, &status)) return fail("XdndStatus");
    // Bit 0 of this long is set when the target accepts a drop at that point.
    if (!(status.xclient.data.l[1] & 1)) return fail("the window refused the drop");
    e.Send(e.drop, 0, CurrentTime, 0, 0);
    if (!e.WaitFor(e.finished, uris, nullptr)) return fail("XdndFinished");
    return true;
}

}  // namespace testsupport
