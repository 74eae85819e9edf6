/* Measurement aid of measure_ambient.sh, loaded with LD_PRELOAD into the player: writes the
 * CLOCK_REALTIME nanoseconds at which the first frame was presented — the first SDL_RenderPresent
 * after the first SDL_LockTexture, which only the presentation of a frame calls — to the file
 * FIRST_FRAME_CLOCK_FILE names. Everything is passed on to SDL unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int frameLocked = 0;
static int written = 0;

int SDL_LockTexture(void* texture, const void* rect, void** pixels, int* pitch) {
    static int (*next)(void*, const void*, void**, int*) = 0;
    if (!next) next = (int (*)(void*, const void*, void**, int*))dlsym(RTLD_NEXT, "SDL_LockTexture");
    frameLocked = 1;
    return next(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(void* renderer) {
    static void (*next)(void*) = 0;
    if (!next) next = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    next(renderer);
    if (frameLocked && !written) {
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
