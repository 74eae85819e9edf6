/* Measurement aid of measure_ambient.sh, loaded with LD_PRELOAD into the player: writes the
 * CLOCK_REALTIME nanoseconds at which the first frame was presented to the file
 * FIRST_FRAME_CLOCK_FILE names, and keeps the number of frames presented so far in the file
 * FRAME_COUNT_FILE names, rewritten in place after every frame. A frame is what each road of the
 * SDL host presents one with: the software road's SDL_UpdateWindowSurfaceRects, the gpu road's
 * SDL_RenderPresent after a texture lock (a window's repaint without a frame takes neither).
 * Everything is passed on to SDL unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int frameLocked = 0;
static int written = 0;
static long long frames = 0;
static int countFile = -2;  /* -2: not opened yet, -1: none */

static void countFrame(void) {
    if (countFile == -2) {
        const char* path = getenv("FRAME_COUNT_FILE");
        countFile = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (countFile < 0) return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%20lld\n", ++frames);
    if (pwrite(countFile, text, (size_t)length, 0) < 0) countFile = -1;
}

int SDL_LockTexture(void* texture, const void* rect, void** pixels, int* pitch) {
    static int (*next)(void*, const void*, void**, int*) = 0;
    if (!next) next = (int (*)(void*, const void*, void**, int*))dlsym(RTLD_NEXT, "SDL_LockTexture");
    frameLocked = 1;
    return next(texture, rect, pixels, pitch);
}

static void framePresented(void);

void SDL_RenderPresent(void* renderer) {
    static void (*next)(void*) = 0;
    if (!next) next = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    next(renderer);
    if (!frameLocked) return;
    frameLocked = 0;
    framePresented();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static int (*next)(void*, const void*, int) = 0;
    if (!next) next = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const int status = next(window, rects, count);
    framePresented();
    return status;
}

static void framePresented(void) {
    countFrame();
    if (!written) {
        written = 1;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const char* path = getenv("FIRST_FRAME_CLOCK_FILE");
        FILE* out = path ? fopen(path, "w") : 0;
        if (out) {
            fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            fclose(out);
        }
    }
}
