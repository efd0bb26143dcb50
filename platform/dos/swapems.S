// The resident part's swap to EMS, through INT 67h.
    .code16
    .section .resident, "awx"
#include "residentplan.h"

    .set pageBytes, 16384
    .globl emsOut, emsIn, emsRelease

// Pages of 16 KiB, each mapped into the first page of the frame.
emsOut:
    movw swapPlan+swapBytes, %bx
    addw $pageBytes - 1, %bx    // whole pages, the carry as the 17th bit
    rcrw $1, %bx
    shrw $13, %bx
    movb $0x43, %ah
    int $0x67
    testb %ah, %ah
    jnz swapFailed
    movw %dx, swapPlan+swapHandle
    movb $0, copyIn
    call emsCopy
    jc undoSwapOut
    ret

emsIn:
    movb $1, copyIn
    // falls through

// Each page: map it, copy between it and the image, the last one short.
emsCopy:
    movb $0x41, %ah
    int $0x67
    testb %ah, %ah
    jnz swapFailed
    movw %bx, frame
    xorw %bx, %bx               // logical page
    movw swapPlan+swapFrom, %bp // image offset
    movw swapPlan+swapBytes, %cx
1:  pushw %bx
    pushw %cx
    movw $0x4400, %ax
    movw swapPlan+swapHandle, %dx
    int $0x67
    popw %cx
    popw %bx
    testb %ah, %ah
    jnz swapFailed
    pushw %cx
    cmpw $pageBytes, %cx
    jbe 2f
    movw $pageBytes, %cx
2:  pushw %cx
    movw %bp, %si
    xorw %di, %di
    movw frame, %es
    cmpb $0, copyIn
    je 3f
    pushw %ds                   // in: from the frame into the image
    popw %es
    movw %bp, %di
    xorw %si, %si
    movw frame, %ds
3:  rep movsb
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    popw %ax                    // the bytes of this page
    popw %cx
    addw %ax, %bp
    subw %ax, %cx
    incw %bx
    testw %cx, %cx
    jnz 1b
    clc
    ret

// CF when the manager keeps the pages.
emsRelease:
    movw swapPlan+swapHandle, %dx
    movb $0x45, %ah
    int $0x67
    testb %ah, %ah
    jnz swapFailed
    clc
    ret

frame:
    .word 0
copyIn:
    .byte 0

    .section .note.GNU-stack, "", @progbits
