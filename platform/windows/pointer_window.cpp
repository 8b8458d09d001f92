#include "platform/pointer_window.h"

#include <windows.h>

#include <string>

#include "platform/platform_log.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr UINT_PTR kTimerId = 0;

// The input is 0xRRGGBB, while a COLORREF keeps red in its lowest byte: 0xff8000 becomes RGB(255,
// 128, 0), stored as 0x000080ff.
COLORREF colourOf(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// The module that holds this code and its bitmaps: durizer.dll in the product.
HINSTANCE ownModule() {
    HMODULE module = nullptr;
    // Finds the module by an address inside it, so the result does not depend on the file's name.
    // The reference count stays unchanged, so there is nothing to free.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

void drawText(HDC dc, int x, int y, const std::string& text) {
    const std::wstring wide = utf16FromUtf8(text);
    // The length counts UTF-16 units, not characters; a surrogate pair counts as two.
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
        // The bitmap's size is in pixels, but BitBlt takes logical units. In the default MM_TEXT
        // mode the two are equal and the conversion changes nothing.
        POINT size{info.bmWidth, info.bmHeight};
        DPtoLP(dc, &size, 1);
        POINT origin{0, 0};
        DPtoLP(memory, &origin, 1);
        BitBlt(dc, 0, 0, size.x, size.y, memory, origin.x, origin.y, SRCCOPY);
        // A bitmap still selected into a context cannot be deleted properly, so the previous
        // object goes back before both are freed.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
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
    // Both are references, so the setup and the client must outlive the run.
    const PointerWindowSetup& setup;
    PointerWindowClient& client;
    HINSTANCE module;
    int screenWidth = 0;
    // The index is the pane number used throughout: in the client's rectangles, presses and
    // statuses, and in setup.paneTexts.
    HWND panes[2] = {nullptr, nullptr};
    // Set while the message loop runs: only then does closing the window end it. A window
    // whose creation failed must leave no quit message behind for the host.
    bool running = false;

    // The registration results are not checked here: if a class is really unavailable,
    // CreateWindowExA fails in run() or createPanes() and the failure is reported from there.
    void registerClasses() {
        WNDCLASSA windowClass{};
        // Any change of size repaints the whole window, because the centred text moves with it.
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

    // WM_NCCREATE carries the object's address and stores it for later messages. A message that
    // comes earlier yields null, which is why both procedures test the result.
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
        // Answering -1 makes CreateWindowExA destroy the window and return null, which run() turns
        // into its failure text.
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
                return createPanes(window);
            case WM_SIZE:
                // WM_SIZE packs the new client size into lParam: 0x02580320 means 800 wide and 600
                // high.
                layout(LOWORD(lParam), HIWORD(lParam));
                return true;
            case WM_PAINT:
                paintMain(window);
                return true;
            case WM_TIMER:
                if (client.timerTick()) {
                    // DestroyWindow sends WM_DESTROY before it returns; that stops the timer and
                    // posts the quit that ends the loop in run().
                    DestroyWindow(window);
                } else {
                    invalidateTimeLeft(window);
                }
                return true;
            case WM_KEYDOWN:
                // The client is asked only about Escape, and its answer decides whether the window
                // closes; other keys are swallowed.
                if (wParam == VK_ESCAPE && client.escapePressed()) {
                    DestroyWindow(window);
                }
                return true;
            case WM_DESTROY:
                KillTimer(window, kTimerId);
                if (running) {
                    PostQuitMessage(0);
                }
                return true;
            default:
                return false;
        }
    }

    // The panes start with no size and get one from layout() on WM_SIZE. If the second cannot be
    // made, the first is destroyed together with the main window.
    bool createPanes(HWND main) {
        for (HWND& pane : panes) {
            pane = CreateWindowExA(0, setup.paneClass.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                   0, main, nullptr, module, this);
            if (pane == nullptr) {
                return false;
            }
        }
        SetTimer(main, kTimerId, setup.tickMilliseconds, nullptr);
        return true;
    }

    void layout(int width, int height) {
        PointerPaneRect rects[2];
        client.layoutPanes(screenWidth, width, height, rects);
        for (int i = 0; i < 2; ++i) {
            MoveWindow(panes[i], rects[i].x, rects[i].y, rects[i].width, rects[i].height, TRUE);
        }
    }

    // Gives -1 for a window not yet stored in `panes`, as while its own CreateWindowExA is
    // running. Callers then leave out whatever needs a pane number.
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
            // FALSE skips erasing the background, since paintPane fills the pane with its own
            // rectangle.
            InvalidateRect(window, nullptr, FALSE);
        }
    }

    // Measures the font currently selected into `dc`, so callers select SYSTEM_FONT first;
    // otherwise the line positions would not match the drawn text.
    static int textHeight(HDC dc) {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        return metrics.tmHeight;
    }

    // The line under the main text.
    RECT timeLeftLine(HWND window, HDC dc) const {
        RECT client{};
        GetClientRect(window, &client);
        const int height = textHeight(dc);
        // The main text starts at the vertical middle and this line one text height lower: with a
        // client height of 600 and a text height of 16, it spans 316 to 332.
        const int top = (client.top + client.bottom) / 2 + height;
        return RECT{client.left, top, client.right, top + height};
    }

    void invalidateTimeLeft(HWND window) {
        HDC dc = GetDC(window);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        const RECT line = timeLeftLine(window, dc);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        // TRUE has the line erased before it is redrawn, so a shorter text leaves no remains of
        // the longer one.
        InvalidateRect(window, &line, TRUE);
    }

    void paintMain(HWND window) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        // With TA_CENTER the x given to drawText is the middle of the text, not its left edge.
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        RECT area{};
        GetClientRect(window, &area);
        const int x = (area.left + area.right) / 2;
        drawText(dc, x, (area.top + area.bottom) / 2, setup.mainText);
        SetTextColor(dc, colourOf(setup.statusColour));
        drawText(dc, x, timeLeftLine(window, dc).top, client.timeLeftText());
        SelectObject(dc, previous);
        EndPaint(window, &paint);
    }

    // Every repaint of a pane goes through the whole sequence, whatever caused it, and the message
    // loop stands still during the pause, so ticks and further presses wait.
    void paintPane(HWND window) {
        const int pane = paneOf(window);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area{};
        GetClientRect(window, &area);
        // Without a pen the rectangle has no outline and is just filled with the context's default
        // white brush.
        HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, area.right, area.bottom);
        drawBitmap(dc, module, client.shownPicture());
        // GDI may batch drawing calls; without the flush the picture might not reach the screen
        // until after the pause.
        GdiFlush();
        // The pressed picture stays up this long, then the neutral one returns.
        Sleep(setup.flashMilliseconds);
        drawBitmap(dc, module, setup.neutralPicture);
        if (pane >= 0) {
            HGDIOBJ previousFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            const int height = textHeight(dc);
            // Places the text block against the bottom edge: with a pane height of 300, two lines
            // and a text height of 16, the pane text starts at 268 and the status at 284.
            const int top = area.bottom - client.paneTextLines(screenWidth) * height;
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            drawText(dc, area.left, top, setup.paneTexts[pane]);
            const PointerPaneStatus status = client.paneStatus(pane);
            SetTextColor(dc, colourOf(status.passed ? setup.passedColour : setup.statusColour));
            drawText(dc, area.left, top + height, status.text);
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
        // Each run gets a fresh object on the stack, so no state carries over from one run to the
        // next.
        Win32PointerWindow window(setup, client);
        return window.run(failure);
    }
};

}  // namespace

PointerWindowBackend& dvmPointerWindowBackend() {
    // Built on the first call and shared by all callers, who must not delete it; it holds no data
    // of its own.
    static Win32PointerWindowBackend backend;
    return backend;
}
