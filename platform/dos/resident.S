// The resident part: what stays in memory while a command runs. It lies at
// the start of the image, behind the start-up code, and holds all that the
// swap needs, its own stack included; everything from __resident_end to
// the top of the program is saved (to XMS, EMS or a file: swapxms.S,
// swapems.S, swapfile.S), the memory block shrunk to the resident part,
// the command run through EXEC, the block grown back and the image
// restored byte for byte. swapAndExecute takes its work from swapPlan,
// filled by swap.cpp (struct SwapPlan, laid out at the offsets of
// residentplan.h), and leaves the outcome there. A block that cannot
// grow back (a resident program was left above it), or an image that does
// not come back whole (its checksum differs), ends the program: the swap
// space released, a DOS message, exit status 1.
    .code16
    .section .resident, "awx"

#include "residentplan.h"

    .globl swapPlan, swapAndExecute, answerFail, answerBreak, ignoreBreakKey, previousBreak, previousBreakKey
    .globl userBreak, swapFailed, undoSwapOut, takePendingBreak

// INT 24h for the run: Fail.
answerFail:
    movb $3, %al
    iret

// INT 23h for the run (runhandlers.cpp): nothing while the launcher is
// the running program, the handler that was there before for any other.
answerBreak:
    pushw %ax
    pushw %bx
    movb $0x62, %ah             // the running program's PSP
    int $0x21
    movw %cs, %ax
    cmpw %ax, %bx
    popw %bx
    popw %ax
    jne 1f
// INT 1Bh for the run, which the BIOS calls for Ctrl-Break: DOS never
// learns of it, so no break is left pending for a command or shown as ^C.
ignoreBreakKey:
    iret
1:  ljmp *%cs:previousBreak

swapAndExecute:
    pushal
    movw %sp, highSp
    movl $stackTop, %esp
    movw $1, swapPlan+outcome
    call checksum
    movw %ax, savedSum
    call swapOut
    jc returned
    movw swapPlan+keepParagraphs, %bx
    call resizeBlock
    jnc 2f
    movw $2, swapPlan+outcome   // the block cannot shrink: no command
    call undoSwapOut
    jmp returned
2:  call takePendingBreak
    call setPreviousHandlers
    movw $0x4b00, %ax
    movw $swapPlan+interpreter, %dx
    movw $swapPlan+execBlock, %bx
    int $0x21
    movw %cs, %ax               // DOS keeps neither SS:SP nor the others
    movw %ax, %ss
    movl $stackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    movw $0, swapPlan+outcome
    jnc 1f
    movw $2, swapPlan+outcome
1:  call setOwnHandlers
    movw swapPlan+fullParagraphs, %bx
    movw $heldText, %dx
    call resizeBlock
    jc cannotReturn
    call swapIn
    jc lost
    call checksum
    cmpw savedSum, %ax
    jne lost
    call releaseSwap
    jnc returned
    movw $3, swapPlan+outcome
returned:
    movzwl highSp, %esp
    popal
    retl

lost:
    movw $lostText, %dx
// DX: the message.
cannotReturn:
    pushw %dx
    call releaseSwap
    call setPreviousHandlers
    popw %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c01, %ax
    int $0x21

// AX: a checksum of the swapped range (rotate and add, a word at a time;
// the range is whole paragraphs). Without a swap the range is not ours
// while the command runs: 0 both times.
checksum:
    xorw %ax, %ax
    cmpw $0, swapPlan+method
    je 2f
    movw swapPlan+swapFrom, %si
    movw swapPlan+swapBytes, %cx
    shrw $1, %cx
    xorw %dx, %dx
1:  lodsw
    rolw $1, %dx
    addw %ax, %dx
    loop 1b
    movw %dx, %ax
2:  ret

// A break DOS noted while the launcher ran but has not acted on yet is
// taken now, while the launcher is the running program and the break
// handler its own, which lets it go: a console write is where DOS looks
// for one whatever BREAK is set to. Left pending, it would be found by the
// command, or by the interpreter of the main screen's own "cd", which is
// ended by it and the launcher with it. A backspace at the start of a line,
// where every command's and "cd"'s output begins, moves nothing.
takePendingBreak:
    movw $0x0208, %ax
    movb %al, %dl
    int $0x21
    ret

// BX paragraphs for our block; CF on failure.
resizeBlock:
    movb $0x4a, %ah
    int $0x21
    ret

// What a command gets, as it was before the run (runhandlers.cpp and
// swap.cpp filled it in): INT 24h, INT 1Bh and the BREAK setting. INT 23h
// stays the run's, which hands a command's break on.
setPreviousHandlers:
    movw swapPlan+previousCritical, %dx
    movw swapPlan+previousCritical+2, %ax
    movb $0x24, %bl
    call setVector
    movw previousBreakKey, %dx
    movw previousBreakKey+2, %ax
    movb $0x1b, %bl
    call setVector
    movb userBreak, %dl
    jmp setBreakFlag

// The run's own: Fail for INT 24h, nothing for Ctrl-Break, BREAK off (DOS
// checks for a break only in its character calls, which the run makes none
// of, so it never writes ^C over the screens).
setOwnHandlers:
    movw $answerFail, %dx
    movw %cs, %ax
    movb $0x24, %bl
    call setVector
    movw $ignoreBreakKey, %dx
    movw %cs, %ax
    movb $0x1b, %bl
    call setVector
    movb $0, %dl
    // falls through

// BREAK on (DL 1) or off (DL 0).
setBreakFlag:
    movw $0x3301, %ax
    int $0x21
    ret

// Vector BL to AX:DX.
setVector:
    pushw %ds
    movw %ax, %ds
    movb $0x25, %ah
    movb %bl, %al
    int $0x21
    popw %ds
    ret

// The routine of the plan's method for the step (Out, In or Release:
// xmsOut, emsIn, fileRelease, ...); without a method there is none to do.
.macro byMethod step
    movw swapPlan+method, %ax
    cmpw $1, %ax
    je xms\step
    cmpw $2, %ax
    je ems\step
    cmpw $3, %ax
    je file\step
    clc
    ret
.endm

swapOut:
    byMethod Out
swapIn:
    byMethod In
releaseSwap:
    byMethod Release

// CF set: the swap space could not be had or used.
swapFailed:
    stc
    ret

// After a swap-out that failed half-way or a block that cannot shrink: the
// swap space given back, CF set, and the outcome 3 when it cannot be.
undoSwapOut:
    call releaseSwap
    jnc swapFailed
    movw $3, swapPlan+outcome
    jmp swapFailed

heldText:
    .ascii "A resident program holds the launcher's memory\r\n$"
lostText:
    .ascii "The launcher's memory could not be read back\r\n$"
previousBreak:
    .word 0, 0
previousBreakKey:
    .word 0, 0
userBreak:
    .byte 0
    .balign 2
savedSum:
    .word 0
highSp:
    .word 0
    .balign 2
swapPlan:
    .fill planSize, 1, 0
    .fill 512, 1, 0             // the stack: DOS, the XMS or EMS driver and interrupts use it
stackTop:

    .section .note.GNU-stack, "", @progbits
