// The resident part: what stays in memory while a command runs. It lies at
// the start of the image, behind the start-up code, and holds all that the
// swap needs, its own stack included; everything from __resident_end to
// the top of the program is saved (to XMS, EMS or a file), the memory
// block shrunk to the resident part, the command run through EXEC, the
// block grown back and the image restored byte for byte. swapAndExecute
// takes its work from swapPlan, filled by swap.cpp (struct SwapPlan, laid
// out at these offsets), and leaves the outcome there. A block that cannot
// grow back (a resident program was left above it), or an image that does
// not come back whole (its checksum differs), ends the program: the swap
// space released, a DOS message, exit status 1.
    .code16
    .section .resident, "awx"

    .set method, 0              // 0 none (shrink only), 1 XMS, 2 EMS, 3 file
    .set keepParagraphs, 2
    .set fullParagraphs, 4
    .set swapFrom, 6
    .set swapBytes, 8
    .set outcome, 10            // 0 ran, 1 no swap space (nothing done), 2 EXEC failed
    .set xmsEntry, 12
    .set swapHandle, 16
    .set previousCritical, 20   // offset, segment: the handler a command gets
    .set execBlock, 24
    .set xmsMove, 38            // length (4), source handle, offset (4), target handle, offset (4)
    .set interpreter, 54
    .set swapFile, 134
    .set planSize, 214
    .set pageBytes, 16384

    .globl swapPlan, swapAndExecute, answerFail

// INT 24h for the run: Fail.
answerFail:
    movb $3, %al
    iret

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
    movw swapPlan+previousCritical, %dx
    movw swapPlan+previousCritical+2, %ax
    call setCriticalVector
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
1:  movw $answerFail, %dx
    movw %cs, %ax
    call setCriticalVector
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
    movw swapPlan+previousCritical, %dx
    movw swapPlan+previousCritical+2, %ax
    call setCriticalVector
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

// BX paragraphs for our block; CF on failure.
resizeBlock:
    movb $0x4a, %ah
    int $0x21
    ret

// INT 24h to AX:DX.
setCriticalVector:
    pushw %ds
    movw %ax, %ds
    movw $0x2524, %ax
    int $0x21
    popw %ds
    ret

swapOut:
    movw swapPlan+method, %ax
    cmpw $1, %ax
    je xmsOut
    cmpw $2, %ax
    je emsOut
    cmpw $3, %ax
    je fileOut
    clc
    ret

swapIn:
    movw swapPlan+method, %ax
    cmpw $1, %ax
    je xmsIn
    cmpw $2, %ax
    je emsIn
    cmpw $3, %ax
    je fileIn
    clc
    ret

releaseSwap:
    movw swapPlan+method, %ax
    cmpw $1, %ax
    je xmsRelease
    cmpw $2, %ax
    je emsRelease
    cmpw $3, %ax
    je fileRelease
    ret

// ---- XMS: one block of whole KiB, one move each way.
xmsOut:
    movw swapPlan+swapBytes, %dx
    addw $1023, %dx             // whole KiB, the carry as the 17th bit
    rcrw $1, %dx
    shrw $9, %dx
    movb $0x09, %ah
    lcallw *swapPlan+xmsEntry
    cmpw $1, %ax
    jne failed
    movw %dx, swapPlan+swapHandle
    movw $0, swapPlan+xmsMove+4
    movw swapPlan+swapFrom, %ax
    movw %ax, swapPlan+xmsMove+6
    movw %cs, swapPlan+xmsMove+8
    movw %dx, swapPlan+xmsMove+10
    movw $0, swapPlan+xmsMove+12
    movw $0, swapPlan+xmsMove+14
    call xmsMoveNow
    jnc 1f
    call xmsRelease
    stc
1:  ret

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
    jne failed
    clc
    ret

xmsRelease:
    movw swapPlan+swapHandle, %dx
    movb $0x0a, %ah
    lcallw *swapPlan+xmsEntry
    ret

failed:
    stc
    ret

// ---- EMS: pages of 16 KiB, each mapped into the first page of the frame.
emsOut:
    movw swapPlan+swapBytes, %bx
    addw $pageBytes - 1, %bx    // whole pages, the carry as the 17th bit
    rcrw $1, %bx
    shrw $13, %bx
    movb $0x43, %ah
    int $0x67
    testb %ah, %ah
    jnz failed
    movw %dx, swapPlan+swapHandle
    movb $0, copyIn
    call emsCopy
    jnc 1f
    call emsRelease
    stc
1:  ret

emsIn:
    movb $1, copyIn
    // falls through

// Each page: map it, copy between it and the image, the last one short.
emsCopy:
    movb $0x41, %ah
    int $0x67
    testb %ah, %ah
    jnz failed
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
    jnz failed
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

emsRelease:
    movw swapPlan+swapHandle, %dx
    movb $0x45, %ah
    int $0x67
    ret

// ---- A hidden file: written whole, read whole, deleted.
fileOut:
    movb $0x3c, %ah
    movw $0x02, %cx
    movw $swapPlan+swapFile, %dx
    int $0x21
    jc failed
    movw %ax, %bx
    movb $0x40, %ah
    call fileTransfer
    jnc 1f
    call fileRelease
    stc
1:  ret

fileIn:
    movw $0x3d00, %ax
    movw $swapPlan+swapFile, %dx
    int $0x21
    jc failed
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

fileRelease:
    movb $0x41, %ah
    movw $swapPlan+swapFile, %dx
    int $0x21
    ret

heldText:
    .ascii "A resident program holds the launcher's memory\r\n$"
lostText:
    .ascii "The launcher's memory could not be read back\r\n$"
savedSum:
    .word 0
highSp:
    .word 0
frame:
    .word 0
copyIn:
    .byte 0
    .balign 2
swapPlan:
    .fill planSize, 1, 0
    .fill 512, 1, 0             // the stack: DOS, the XMS or EMS driver and interrupts use it
stackTop:

    .section .note.GNU-stack, "", @progbits
