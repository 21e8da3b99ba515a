/* window_probe TITLE: finds the top-level window of that title and prints
 * what Windows says of it, one "name value" a line:
 *   hung N            IsHungAppWindow (1: "not responding")
 *   answered N        WM_NULL sent with SMTO_ABORTIFHUNG was answered within 30 s
 * window_probe --dc TITLE: GetDC called in the window's own process:
 *   dc N              that device context
 * window_probe --pixel-format TITLE DC: GetPixelFormat called on DC in the
 * window's own process (under Wine, GetPixelFormat in another process gives
 * 0), and that format described:
 *   pixel_format N    the pixel format of its device context (0: none)
 *   double_buffer N   that format has PFD_DOUBLEBUFFER
 *   rgba N            its pixel type is PFD_TYPE_RGBA
 *   depth_bits N      its cDepthBits
 * Each of the last two starts one thread in the window's process, which Wine
 * does with a signal: the tests run them through in_quiet_moment.
 * Exits 2 when there is no such window, 1 when a query fails. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* remote_call: runs FUNCTION(ARGUMENT), a one-argument WINAPI function of a
 * system DLL (mapped at the same address in every process), on a new thread
 * of PROCESS; its result is the thread's exit code. */
static int remote_call(HANDLE process, const char *dll, const char *function,
                       void *argument, DWORD *result) {
    FARPROC start = GetProcAddress(GetModuleHandleA(dll), function);
    HANDLE thread;

    if (start == NULL)
        return 0;
    thread = CreateRemoteThread(process, NULL, 0,
                                (LPTHREAD_START_ROUTINE)(void (*)(void))start, argument,
                                0, NULL);
    if (thread == NULL) {
        fprintf(stderr, "CreateRemoteThread failed: error %lu\n", GetLastError());
        return 0;
    }
    if (WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0 ||
        !GetExitCodeThread(thread, result)) {
        fprintf(stderr, "%s did not return in the window's process\n", function);
        CloseHandle(thread);
        return 0;
    }
    CloseHandle(thread);
    return 1;
}

/* in_window_process: FUNCTION(ARGUMENT) run in the process of WINDOW. */
static int in_window_process(HWND window, const char *dll, const char *function,
                             void *argument, DWORD *result) {
    DWORD pid;
    HANDLE process;
    int ok;

    GetWindowThreadProcessId(window, &pid);
    process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (process == NULL) {
        fprintf(stderr, "OpenProcess failed: error %lu\n", GetLastError());
        return 0;
    }
    ok = remote_call(process, dll, function, argument, result);
    CloseHandle(process);
    return ok;
}

int main(int argc, char **argv) {
    HWND window;
    HDC dc;
    DWORD_PTR result;
    DWORD remote_dc, format;
    PIXELFORMATDESCRIPTOR pfd;
    int answered;
    const int get_dc = argc == 3 && strcmp(argv[1], "--dc") == 0;
    const int get_format = argc == 4 && strcmp(argv[1], "--pixel-format") == 0;

    if (argc != 2 && !get_dc && !get_format) {
        fprintf(stderr, "usage: window_probe [--dc] TITLE | --pixel-format TITLE DC\n");
        return 1;
    }
    window = FindWindowA(NULL, argv[argc == 2 ? 1 : 2]);
    if (window == NULL) {
        fprintf(stderr, "no window titled \"%s\"\n", argv[argc == 2 ? 1 : 2]);
        return 2;
    }
    if (get_dc) {
        if (!in_window_process(window, "user32.dll", "GetDC", window, &remote_dc) ||
            remote_dc == 0)
            return 1;
        printf("dc %lu\n", remote_dc);
        return 0;
    }
    if (get_format) {
        remote_dc = strtoul(argv[3], NULL, 10);
        if (!in_window_process(window, "gdi32.dll", "GetPixelFormat",
                               (void *)(UINT_PTR)remote_dc, &format))
            return 1;
        printf("pixel_format %lu\n", format);
        if (format > 0) {
            dc = GetDC(window);
            if (dc == NULL ||
                DescribePixelFormat(dc, (int)format, sizeof pfd, &pfd) == 0) {
                fprintf(stderr, "DescribePixelFormat failed: error %lu\n",
                        GetLastError());
                return 1;
            }
            ReleaseDC(window, dc);
            printf("double_buffer %d\n", (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
            printf("rgba %d\n", pfd.iPixelType == PFD_TYPE_RGBA);
            printf("depth_bits %d\n", pfd.cDepthBits);
        }
        return 0;
    }
    printf("hung %d\n", IsHungAppWindow(window) ? 1 : 0);
    /* A window that is hung fails at once (SMTO_ABORTIFHUNG); the time allowed
     * is for a machine so busy that one frame and its drain take seconds. */
    answered =
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &result) != 0;
    printf("answered %d\n", answered);
    return 0;
}
