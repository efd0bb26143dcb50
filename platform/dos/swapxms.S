// The resident part's swap to XMS, through the driver's entry point.
    .code16
    .section .resident, "awx"
#include "residentplan.h"

    .globl xmsOut, xmsIn, xmsRelease

// One block of whole KiB, one move each way.
xmsOut:
    movw swapPlan+swapBytes, %dx
    addw $1023, %dx             // whole KiB, the carry as the 17th bit
    rcrw $1, %dx
    shrw $9, %dx
    movb $0x09, %ah
    lcallw *swapPlan+xmsEntry
    cmpw $1, %ax
    jne swapFailed
    movw %dx, swapPlan+swapHandle
    movw $0, swapPlan+xmsMove+4
    movw swapPlan+swapFrom, %ax
    movw %ax, swapPlan+xmsMove+6
    movw %cs, swapPlan+xmsMove+8
    movw %dx, swapPlan+xmsMove+10
    movw $0, swapPlan+xmsMove+12
    movw $0, swapPlan+xmsMove+14
    call xmsMoveNow
    jc undoSwapOut
    ret

xmsIn:
    movw swapPlan+swapHandle, %ax
    movw %ax, swapPlan+xmsMove+4
    movw $0, swapPlan+xmsMove+6
    movw $0, swapPlan+xmsMove+8
    movw $0, swapPlan+xmsMove+10
    movw swapPlan+swapFrom, %ax
    movw %ax, swapPlan+xmsMove+12
    movw %cs, swapPlan+xmsMove+14
    // falls through

xmsMoveNow:
    movw swapPlan+swapBytes, %ax
    movw %ax, swapPlan+xmsMove
    movw $0, swapPlan+xmsMove+2
    movw $swapPlan+xmsMove, %si
    movb $0x0b, %ah
    lcallw *swapPlan+xmsEntry
    cmpw $1, %ax
    jne swapFailed
    clc
    ret

// CF when the driver keeps the block.
xmsRelease:
    movw swapPlan+swapHandle, %dx
    movb $0x0a, %ah
    lcallw *swapPlan+xmsEntry
    cmpw $1, %ax
    jne swapFailed
    clc
    ret

    .section .note.GNU-stack, "", @progbits
