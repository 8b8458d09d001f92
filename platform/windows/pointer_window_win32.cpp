#include "platform/pointer_window.h"

#include "platform/windows/windows_api.h"

#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "platform/windows/raw_mouse_reports.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr UINT_PTR kTimerId = 0;
// The generic desktop page's mouse: every pointing device that reports like a mouse.
constexpr USHORT kGenericDesktopPage = 1;
constexpr USHORT kMouseUsage = 2;
// The main text and the lines under it: the time left, the progress, the line about other
// devices.
constexpr int kMainLines = 4;

COLORREF colourOf(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// The module that holds this code and its bitmaps: durizer.dll in the product.
HINSTANCE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

void drawText(HDC dc, int x, int y, const std::string& text) {
    const std::wstring wide = utf16FromUtf8(text);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// Copies a bitmap of the module at its own size to the top-left corner, through a memory
// context with the target's mapping mode.
void drawBitmap(HDC dc, HINSTANCE module, int id) {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    if (bitmap == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (memory != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        SetMapMode(memory, GetMapMode(dc));
        BITMAP info{};
        GetObjectA(bitmap, sizeof(info), &info);
        POINT size{info.bmWidth, info.bmHeight};
        DPtoLP(dc, &size, 1);
        POINT origin{0, 0};
        DPtoLP(memory, &origin, 1);
        BitBlt(dc, 0, 0, size.x, size.y, memory, origin.x, origin.y, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
}

// How full a bar is: its frame over the pane's width, filled to `percent` (-1: no bar).
void drawBar(HDC dc, int percent, int top, int width, int height, COLORREF colour) {
    if (percent < 0) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == nullptr) {
        return;
    }
    const int barWidth = width > 4 ? width - 2 : 2;
    const int barHeight = height > 5 ? height - 3 : 2;
    const RECT frame{0, top + 1, barWidth, top + 1 + barHeight};
    FrameRect(dc, &frame, brush);
    const RECT filled{0, top + 1, barWidth * (percent > 100 ? 100 : percent) / 100,
                      top + 1 + barHeight};
    FillRect(dc, &filled, brush);
    DeleteObject(brush);
}

// One run of the window, on the thread that calls run(). The window procedures reach it
// through the window's user data, set from the creation parameter.
class Win32PointerWindow {
  public:
    Win32PointerWindow(const PointerWindowSetup& setup, PointerWindowClient& client)
        : setup(setup), client(client), module(ownModule()) {}

    bool run(std::string& failure) {
        registerClasses();
        screenWidth = GetSystemMetrics(SM_CXSCREEN);
        // What the creation leaves is its own reason, not one left over from an earlier call.
        SetLastError(ERROR_SUCCESS);
        HWND main =
            CreateWindowExA(0, setup.mainClass.c_str(), setup.mainClass.c_str(),
                            WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, screenWidth,
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, module, this);
        if (main == nullptr) {
            // The reason in words, or nothing when the system gives none (as without a display).
            failure = systemMessage(GetLastError());
            return false;
        }
        ShowWindow(main, SW_SHOW);
        UpdateWindow(main);
        SetForegroundWindow(main);
        if (HWND found = FindWindowA(nullptr, setup.mainClass.c_str())) {
            SetForegroundWindow(found);
        }
        running = true;
        MSG message{};
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        running = false;
        // A quit the host posted ends the loop too: the window must not outlive this object,
        // and the host's own loop still gets its quit.
        if (IsWindow(main)) {
            DestroyWindow(main);
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
            }
        }
        return true;
    }

  private:
    const PointerWindowSetup& setup;
    PointerWindowClient& client;
    HINSTANCE module;
    int screenWidth = 0;
    HWND main = nullptr;
    HWND panes[2] = {nullptr, nullptr};
    bool rawInput = false;        // registered for the devices' raw reports
    std::vector<HANDLE> sources;  // devices in the order their first report came
    RawMouseReports reports;
    std::vector<PointerTarget> shownTargets;
    bool panesHidden = false;
    // Set while the message loop runs: only then does closing the window end it. A window
    // whose creation failed must leave no quit message behind for the host.
    bool running = false;

    void registerClasses() {
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.hInstance = module;
        windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // A class left from an earlier run in this process is as good as a new one.
        windowClass.lpfnWndProc = mainProcedure;
        windowClass.lpszClassName = setup.mainClass.c_str();
        RegisterClassA(&windowClass);
        windowClass.lpfnWndProc = paneProcedure;
        windowClass.lpszClassName = setup.paneClass.c_str();
        RegisterClassA(&windowClass);
    }

    static Win32PointerWindow* of(HWND window, UINT message, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        return reinterpret_cast<Win32PointerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }

    static LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Win32PointerWindow* self = of(window, message, lParam);
        try {
            if (self != nullptr && self->handleMain(window, message, wParam, lParam)) {
                return 0;
            }
        } catch (...) {
            return failed(window, message);
        }
        if (message == WM_CREATE) {
            return -1;  // the panes could not be made: no window at all
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK paneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Win32PointerWindow* self = of(window, message, lParam);
        try {
            if (self != nullptr && self->handlePane(window, message)) {
                return 0;
            }
        } catch (...) {
            return failed(window, message);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    // No exception may pass through the system's message dispatch: a message whose handling
    // failed counts as handled (a paint as done, so that it is not asked for again), and a
    // window whose creation failed is not made.
    static LRESULT failed(HWND window, UINT message) {
        if (message == WM_PAINT) {
            ValidateRect(window, nullptr);
        }
        return message == WM_CREATE ? -1 : 0;
    }

    // True when the message is handled completely.
    bool handleMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_CREATE:
                main = window;
                // The message times of the reports run on the tick count's clock.
                client.windowOpened(static_cast<uint32_t>(GetTickCount()));
                return createPanes(window);
            case WM_INPUT:
                rawReport(reinterpret_cast<HRAWINPUT>(lParam));
                takeRepaint();
                return false;  // the default procedure releases the report
            case WM_SIZE:
                layout(LOWORD(lParam), HIWORD(lParam));
                return true;
            case WM_PAINT:
                paintMain(window);
                return true;
            case WM_TIMER:
                if (client.timerTick(static_cast<uint32_t>(GetMessageTime()))) {
                    DestroyWindow(window);
                } else {
                    takeRepaint();
                    invalidateMainLine(window, 1);
                }
                return true;
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE && client.escapePressed()) {
                    DestroyWindow(window);
                }
                return true;
            case WM_DESTROY:
                KillTimer(window, kTimerId);
                stopRawInput();
                if (running) {
                    PostQuitMessage(0);
                }
                return true;
            default:
                return false;
        }
    }

    bool createPanes(HWND main) {
        for (HWND& pane : panes) {
            pane = CreateWindowExA(0, setup.paneClass.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                   0, main, nullptr, module, this);
            if (pane == nullptr) {
                return false;
            }
        }
        SetTimer(main, kTimerId, setup.tickMilliseconds, nullptr);
        startRawInput(main);
        return true;
    }

    // Every mouse's reports come to the window, whichever window is in front.
    void startRawInput(HWND window) {
        RAWINPUTDEVICE device{};
        device.usUsagePage = kGenericDesktopPage;
        device.usUsage = kMouseUsage;
        device.dwFlags = RIDEV_INPUTSINK;
        device.hwndTarget = window;
        rawInput = RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
        if (!rawInput) {
            const std::string reason = systemMessage(GetLastError());
            platformLog(
                ("Pointer window: no raw input" + (reason.empty() ? "" : ": " + reason) + "\n")
                    .c_str());
        }
    }

    void stopRawInput() {
        if (!rawInput) {
            return;
        }
        RAWINPUTDEVICE device{};
        device.usUsagePage = kGenericDesktopPage;
        device.usUsage = kMouseUsage;
        device.dwFlags = RIDEV_REMOVE;
        device.hwndTarget = nullptr;
        RegisterRawInputDevices(&device, 1, sizeof device);
        rawInput = false;
    }

    void rawReport(HRAWINPUT handle) {
        UINT size = 0;
        if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 ||
            size < sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE)) {
            return;
        }
        std::vector<BYTE> buffer(size);
        if (GetRawInputData(handle, RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER)) !=
            size) {
            return;
        }
        RAWINPUT report{};
        memcpy(&report, buffer.data(), size < sizeof report ? size : sizeof report);
        if (report.header.dwType != RIM_TYPEMOUSE) {
            return;
        }
        PointerInputEvent input;
        input.time = static_cast<uint32_t>(GetMessageTime());
        input.source = sourceNumber(report.header.hDevice);
        const DWORD position = GetMessagePos();
        input.pane = paneAt(position);
        // The main window covers the screen from its origin.
        input.positioned = true;
        input.x = static_cast<SHORT>(LOWORD(position));
        input.y = static_cast<SHORT>(HIWORD(position));
        const RAWMOUSE& mouse = report.data.mouse;
        std::vector<PointerInputEvent> events;
        reports.decode(mouse.usFlags, mouse.lLastX, mouse.lLastY, mouse.usButtonFlags,
                       static_cast<int16_t>(mouse.usButtonData), input, events);
        for (const PointerInputEvent& event : events) {
            client.inputEvent(event);
        }
    }

    // Devices are numbered in the order their first report came, and named to the client then.
    int sourceNumber(HANDLE device) {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (sources[i] == device) {
                return static_cast<int>(i) + 1;
            }
        }
        sources.push_back(device);
        const int number = static_cast<int>(sources.size());
        client.sourceNamed(number, deviceName(device), "");
        return number;
    }

    // The raw-input device name, "\\?\HID#VID_...#{guid}"; empty when the system gives none.
    static std::string deviceName(HANDLE device) {
        UINT length = 0;
        if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &length) != 0 || length == 0) {
            return "";
        }
        std::vector<wchar_t> name(length + 1);
        const UINT copied = GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &length);
        if (copied == static_cast<UINT>(-1) || copied == 0) {
            return "";
        }
        return utf8FromUtf16(name.data(), copied);
    }

    // The pane under a screen position packed as GetMessagePos gives it.
    int paneAt(DWORD position) const {
        POINT point{static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
        for (int i = 0; i < 2; ++i) {
            RECT rect{};
            if (panes[i] != nullptr && !panesHidden && GetWindowRect(panes[i], &rect) &&
                PtInRect(&rect, point)) {
                return i;
            }
        }
        return -1;
    }

    void takeRepaint() {
        const PointerRepaint repaint = client.takeRepaint();
        if (repaint.mainLines && main != nullptr) {
            for (int line = 0; line < kMainLines; ++line) {
                invalidateMainLine(main, line);
            }
        }
        if (repaint.targets && main != nullptr) {
            showTargets();
        }
        for (int i = 0; i < 2; ++i) {
            if (panes[i] == nullptr) {
                continue;
            }
            if (repaint.panes[i]) {
                InvalidateRect(panes[i], nullptr, FALSE);
            } else if (repaint.paneStatus[i]) {
                const RECT lines = statusLines(panes[i]);
                InvalidateRect(panes[i], &lines, FALSE);
            }
        }
    }

    // The squares of the targets shown before and of the new ones paint again; the panes
    // make way while there are targets.
    void showTargets() {
        for (const PointerTarget& target : shownTargets) {
            const RECT rect = rectOf(target.rect);
            InvalidateRect(main, &rect, TRUE);
        }
        shownTargets = client.targets();
        for (const PointerTarget& target : shownTargets) {
            const RECT rect = rectOf(target.rect);
            InvalidateRect(main, &rect, TRUE);
        }
        const bool hide = !shownTargets.empty();
        if (hide != panesHidden) {
            panesHidden = hide;
            for (HWND pane : panes) {
                if (pane != nullptr) {
                    ShowWindow(pane, hide ? SW_HIDE : SW_SHOW);
                }
            }
        }
    }

    static RECT rectOf(const PointerPaneRect& r) {
        return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    }

    // A target is framed while it waits, filled while it is the next one, and filled in the
    // passed colour once reached.
    void paintTargets(HDC dc) const {
        for (const PointerTarget& target : shownTargets) {
            HBRUSH brush = CreateSolidBrush(colourOf(
                target.state == PointerTarget::reached ? setup.passedColour : setup.statusColour));
            if (brush == nullptr) {
                continue;
            }
            const RECT rect = rectOf(target.rect);
            if (target.state == PointerTarget::waiting) {
                FrameRect(dc, &rect, brush);
            } else {
                FillRect(dc, &rect, brush);
            }
            DeleteObject(brush);
        }
    }

    void layout(int width, int height) {
        PointerPaneRect rects[2];
        client.layoutPanes(screenWidth, width, height, rects);
        for (int i = 0; i < 2; ++i) {
            MoveWindow(panes[i], rects[i].x, rects[i].y, rects[i].width, rects[i].height, TRUE);
        }
    }

    int paneOf(HWND window) const {
        for (int i = 0; i < 2; ++i) {
            if (panes[i] == window) {
                return i;
            }
        }
        return -1;
    }

    // Button presses still go on to the default procedure.
    bool handlePane(HWND window, UINT message) {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                pressed(window, message == WM_LBUTTONDOWN   ? PointerButton::left
                                : message == WM_RBUTTONDOWN ? PointerButton::right
                                                            : PointerButton::other);
                return false;
            case WM_PAINT:
                paintPane(window);
                return true;
            default:
                return false;
        }
    }

    void pressed(HWND window, PointerButton button) {
        const int pane = paneOf(window);
        if (pane >= 0 && client.buttonPressed(pane, button)) {
            InvalidateRect(window, nullptr, FALSE);
        }
        takeRepaint();
    }

    static int textHeight(HDC dc) {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        return metrics.tmHeight;
    }

    // The main text (line 0) and the lines under it: the time left (1), the progress (2), the
    // line about other devices (3).
    RECT mainLine(HWND window, HDC dc, int line) const {
        RECT client{};
        GetClientRect(window, &client);
        const int height = textHeight(dc);
        const int top = (client.top + client.bottom) / 2 + line * height;
        return RECT{client.left, top, client.right, top + height};
    }

    static int systemTextHeight(HWND window) {
        HDC dc = GetDC(window);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        const int height = textHeight(dc);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        return height;
    }

    void invalidateMainLine(HWND window, int line) {
        RECT client{};
        GetClientRect(window, &client);
        const int height = systemTextHeight(window);
        const int top = (client.top + client.bottom) / 2 + line * height;
        const RECT rect{client.left, top, client.right, top + height};
        InvalidateRect(window, &rect, TRUE);
    }

    // Where a pane's text stands, and the status line and bar under it.
    int paneTextTop(HWND pane, int height) const {
        RECT area{};
        GetClientRect(pane, &area);
        return area.bottom - client.paneTextLines(screenWidth) * height;
    }

    RECT statusLines(HWND pane) const {
        RECT area{};
        GetClientRect(pane, &area);
        const int height = systemTextHeight(pane);
        const int top = paneTextTop(pane, height) + height;
        return RECT{area.left, top, area.right, top + 2 * height};
    }

    // The picture a pane shows in its top-left corner.
    RECT pictureArea() const {
        for (const PointerPicture& picture : setup.pictures) {
            if (picture.id == setup.neutralPicture) {
                return RECT{0, 0, picture.width, picture.height};
            }
        }
        return RECT{0, 0, 0, 0};
    }

    void paintMain(HWND window) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        RECT area{};
        GetClientRect(window, &area);
        const int x = (area.left + area.right) / 2;
        drawText(dc, x, (area.top + area.bottom) / 2, client.mainText());
        SetTextColor(dc, colourOf(setup.statusColour));
        drawText(dc, x, mainLine(window, dc, 1).top, client.timeLeftText());
        drawText(dc, x, mainLine(window, dc, 2).top, client.progressText());
        drawText(dc, x, mainLine(window, dc, 3).top, client.noticeText());
        SelectObject(dc, previous);
        paintTargets(dc);
        EndPaint(window, &paint);
    }

    void paintPane(HWND window) {
        const int pane = paneOf(window);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area{};
        GetClientRect(window, &area);
        HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, area.right, area.bottom);
        // A repaint of the status lines only leaves the picture and its flash alone.
        RECT picture = pictureArea();
        RECT touched{};
        if (IntersectRect(&touched, &paint.rcPaint, &picture)) {
            drawBitmap(dc, module, client.shownPicture());
            GdiFlush();
            // The pressed picture stays up this long, then the neutral one returns.
            Sleep(setup.flashMilliseconds);
            drawBitmap(dc, module, setup.neutralPicture);
        }
        if (pane >= 0) {
            HGDIOBJ previousFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            const int height = textHeight(dc);
            const int top = area.bottom - client.paneTextLines(screenWidth) * height;
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            drawText(dc, area.left, top, client.paneText(pane));
            const PointerPaneStatus status = client.paneStatus(pane);
            const COLORREF colour =
                colourOf(status.passed ? setup.passedColour : setup.statusColour);
            SetTextColor(dc, colour);
            drawText(dc, area.left, top + height, status.text);
            drawBar(dc, client.paneBar(pane), top + 2 * height, area.right, height, colour);
            SelectObject(dc, previousFont);
        }
        SelectObject(dc, previousPen);
        EndPaint(window, &paint);
    }
};

class Win32PointerWindowBackend : public PointerWindowBackend {
  public:
    bool run(const PointerWindowSetup& setup, PointerWindowClient& client,
             std::string& failure) override {
        Win32PointerWindow window(setup, client);
        return window.run(failure);
    }
};

}  // namespace

PointerWindowBackend& systemPointerWindowBackend() {
    static Win32PointerWindowBackend backend;
    return backend;
}
