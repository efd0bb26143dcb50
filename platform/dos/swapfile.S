// The resident part's swap to a hidden file, through DOS.
    .code16
    .section .resident, "awx"
#include "residentplan.h"

    .globl fileOut, fileIn, fileRelease

// Written whole, read whole, deleted.
fileOut:
    movb $0x3c, %ah
    movw $0x02, %cx
    movw $swapPlan+swapFile, %dx
    int $0x21
    jc swapFailed
    movw %ax, %bx
    movb $0x40, %ah
    call fileTransfer
    jc undoSwapOut
    ret

fileIn:
    movw $0x3d00, %ax
    movw $swapPlan+swapFile, %dx
    int $0x21
    jc swapFailed
    movw %ax, %bx
    movb $0x3f, %ah
    // falls through

// AH (read or write) of the whole range through the handle BX, then the
// close; CF unless every byte went through and the close succeeded.
fileTransfer:
    movw swapPlan+swapBytes, %cx
    movw swapPlan+swapFrom, %dx
    int $0x21
    jc 1f
    cmpw %cx, %ax
    je 2f
1:  movb $0x3e, %ah
    int $0x21
    stc
    ret
2:  movb $0x3e, %ah
    int $0x21
    ret

// CF when the file stays.
fileRelease:
    movb $0x41, %ah
    movw $swapPlan+swapFile, %dx
    int $0x21
    ret

    .section .note.GNU-stack, "", @progbits
