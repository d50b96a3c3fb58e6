// The window layer's demo: the board paint in a window with the main menu;
// menu commands and accelerators are echoed on standard output.
//   window_demo                     stays open until closed
//   window_demo --screenshot FILE   saves the client area (PPM) and exits
#include <stdio.h>
#include <string.h>

#include "demo_board.h"
#include "resources.h"

using namespace plat;

namespace {

const char* screenshot = nullptr;

LRESULT DemoExtra(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        printf("command %u%s\n", LOWORD(wParam), HIWORD(wParam) == 1 ? " (accelerator)" : "");
        fflush(stdout);
        if (LOWORD(wParam) == IDM_EXIT) DestroyWindow(hWnd);
        if (LOWORD(wParam) == IDM_ABOUT) ShowMessageBox(hWnd, "Window layer demo", "About", MB_OK | MB_ICONINFORMATION);
        return 0;
    case WM_TIMER:
        if (screenshot) {
            KillTimer(hWnd, 1);
            if (!SaveClientImage(hWnd, screenshot)) fprintf(stderr, "window_demo: cannot write %s\n", screenshot);
            DestroyWindow(hWnd);
        }
        return 0;
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--screenshot") == 0) screenshot = argv[2];
    std::string error;
    if (!InitWindowSystem(&error)) {
        fprintf(stderr, "window_demo: %s\n", error.c_str());
        return 1;
    }
    InstallWindowMessageBoxes();
    HWND hWnd = demo::CreateDemoWindow(800, 600, DemoExtra);
    if (!hWnd) {
        fprintf(stderr, "window_demo: the window cannot be created\n");
        return 1;
    }
    ShowWindow(hWnd, SW_SHOW);
    UpdateWindow(hWnd);
    if (screenshot) SetTimer(hWnd, 1, 500);
    return RunMessageLoop(LoadAccelerators(IDR_ACCELERATORS), hWnd);
}
