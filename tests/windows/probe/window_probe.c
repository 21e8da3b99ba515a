/* window_probe TITLE: finds the top-level window of that title and prints
 * what Windows says of it, one "name value" a line:
 *   hung N            IsHungAppWindow (1: "not responding")
 *   answered N        WM_NULL sent with SMTO_ABORTIFHUNG was answered within 2 s
 *   pixel_format N    the pixel format of its device context (0: none)
 *   double_buffer N   that format has PFD_DOUBLEBUFFER
 *   rgba N            its pixel type is PFD_TYPE_RGBA
 *   depth_bits N      its cDepthBits
 * Exits 2 when there is no such window, 1 when a query fails. */
#include <stdio.h>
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

/* window_pixel_format: the pixel format set on WINDOW, as its own process
 * sees it (under Wine, GetPixelFormat in another process gives 0): GetDC,
 * then GetPixelFormat, each called in that process. -1 on failure. */
static int window_pixel_format(HWND window) {
    DWORD pid, dc, format;
    HANDLE process;
    int ok;

    GetWindowThreadProcessId(window, &pid);
    process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (process == NULL) {
        fprintf(stderr, "OpenProcess failed: error %lu\n", GetLastError());
        return -1;
    }
    ok = remote_call(process, "user32.dll", "GetDC", window, &dc) && dc != 0 &&
         remote_call(process, "gdi32.dll", "GetPixelFormat", (void *)(UINT_PTR)dc,
                     &format);
    CloseHandle(process);
    return ok ? (int)format : -1;
}

int main(int argc, char **argv) {
    HWND window;
    HDC dc;
    DWORD_PTR result;
    PIXELFORMATDESCRIPTOR pfd;
    int format, answered;

    if (argc != 2) {
        fprintf(stderr, "usage: window_probe TITLE\n");
        return 1;
    }
    window = FindWindowA(NULL, argv[1]);
    if (window == NULL) {
        fprintf(stderr, "no window titled \"%s\"\n", argv[1]);
        return 2;
    }
    printf("hung %d\n", IsHungAppWindow(window) ? 1 : 0);
    answered =
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
    printf("answered %d\n", answered);

    format = window_pixel_format(window);
    if (format < 0)
        return 1;
    printf("pixel_format %d\n", format);
    if (format > 0) {
        dc = GetDC(window);
        if (dc == NULL || DescribePixelFormat(dc, format, sizeof pfd, &pfd) == 0) {
            fprintf(stderr, "DescribePixelFormat failed: error %lu\n", GetLastError());
            return 1;
        }
        ReleaseDC(window, dc);
        printf("double_buffer %d\n", (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
        printf("rgba %d\n", pfd.iPixelType == PFD_TYPE_RGBA);
        printf("depth_bits %d\n", pfd.cDepthBits);
    }
    return 0;
}
