// A jump back to a frame kept earlier, for the error trap: keepJumpFrame
// answers 0 when it keeps the frame and 1 when jumpToFrame comes back
// through it. CS = DS = ES = SS throughout, so the registers a call must
// keep, the stack pointer and the return address are the whole frame.
#pragma once
#include <stdint.h>

struct JumpFrame {
    uint32_t ebx, esi, edi, ebp, esp, eip;
};

extern "C" int keepJumpFrame(JumpFrame* frame) __attribute__((returns_twice));
extern "C" [[noreturn]] void jumpToFrame(JumpFrame* frame);
