#include "../mouse.h"
#include "../platform.h"

uint8_t mouseThunk[mouseThunkSize];
bool mouseThunkBuilt = false;

// The routine's source text: save BP, load AX-DX through the four pointers,
// ES = DS, INT 33h, store AX-DX back, far return removing the pointers.
static const char* const thunkText[4] = {
    "55,89,E5,8B,5E,0C,8B,07,50,8B,5E,0A,8B,07,50,8B",
    "5E,08,8B,0F,8B,5E,06,8B,17,5B,58,1E,07,CD,33,53",
    "8B,5E,0C,89,07,58,8B,5E,0A,89,07,8B,5E,08,89,0F",
    "8B,5E,06,89,17,5D,CA,08,00",
};

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    runtimeError("internal error");
}

void reserveMouseThunk() {
    for (uint8_t& byte : mouseThunk) byte = ' ';
    mouseThunkBuilt = false;
}

void buildMouseThunk() {
    int i = 0;
    for (const char* line : thunkText)
        for (const char* at = line; *at != 0; at += at[2] == ',' ? 3 : 2)
            mouseThunk[i++] = static_cast<uint8_t>(hexDigit(at[0]) << 4 | hexDigit(at[1]));
    if (i != mouseThunkSize) runtimeError("internal error");
    mouseThunkBuilt = true;
}

int16_t mouseReset() {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    return ax;
}

void mouseShow() {
    int16_t ax = 1, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
}

void mouseHide() {
    int16_t ax = 2, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
}

void mouseStatus(int16_t& leftDown, int16_t& rightDown, int16_t& x, int16_t& y) {
    int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    leftDown = (bx & 1) ? -1 : 0;
    rightDown = (bx & 2) ? -1 : 0;
    x = cx;
    y = dx;
}

void mouseSetRange(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
    int16_t ax = 7, bx = 0, cx = xMin, dx = xMax;
    mouseCall(ax, bx, cx, dx);
    ax = 8;
    bx = 0;
    cx = yMin;
    dx = yMax;
    mouseCall(ax, bx, cx, dx);
}
